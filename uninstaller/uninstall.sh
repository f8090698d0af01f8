#!/bin/sh
# Run as root by the uninstaller (through pkexec) when root owns the installation's programs: removes the two
# programs that lie beside this script. It takes no argument from anyone.
set -u
folder=$(dirname "$0")
status=0
for program in vezmora vezmora-camera-extension; do
    if [ -e "$folder/$program" ] || [ -L "$folder/$program" ]; then
        rm -f -- "$folder/$program" || status=1
    fi
done
exit $status
