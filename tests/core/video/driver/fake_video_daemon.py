#!/usr/bin/env python3
# A stand-in for the older virtual-camera daemon: answers the driver's requests and writes down every message it
# receives, one line each, into the log file. Modes: "normal"; "refuse:N" answers the first N connects with the
# invalid-destination code; "stall" stops reading once it has the first format message; "late" answers the first
# client-list request only after the driver has given up waiting for it.
import mmap, os, socket, struct, sys, time

path, mode, log_path = sys.argv[1], sys.argv[2], sys.argv[3]
INVALID_DEST = 0x10000003
NDR = bytes([0, 0, 0, 0, 1, 0, 0, 0])
log = open(log_path, 'a', buffering=1)
refusals = int(mode.split(':')[1]) if mode.startswith('refuse:') else 0

try:
    os.unlink(path)
except FileNotFoundError:
    pass
server = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
server.bind(path)
server.listen(8)
log.write('ready\n')

def reply(conn, request_id, code, extra=b''):
    body = NDR + struct.pack('<i', code) + extra
    conn.send(struct.pack('<IIIIII', 0x12, 24 + len(body), 0, 0, 0, request_id + 100) + body)

def serve(conn):
    global refusals, mode
    while True:
        data, fds, _, _ = socket.recv_fds(conn, 65536, 4)
        if not data:
            return
        bits, size, remote, local, voucher, msg_id = struct.unpack_from('<IIIIII', data)
        if msg_id == 2016:
            pid, = struct.unpack_from('<i', data, 32)
            log.write('connect %d %d 0x%x\n' % (pid, len(data), bits))
            if refusals > 0:
                refusals -= 1
                reply(conn, msg_id, INVALID_DEST, struct.pack('<I', 0))
            else:
                reply(conn, msg_id, 0, struct.pack('<I', 7))
        elif msg_id == 2018:
            log.write('start %d\n' % remote)
            reply(conn, msg_id, 0, struct.pack('<I', 9))
        elif msg_id == 2019:
            stream, = struct.unpack_from('<I', data, 32)
            log.write('stop %d %d\n' % (remote, stream))
            reply(conn, msg_id, 0)
        elif msg_id == 2017:
            log.write('disconnect %d\n' % remote)
            reply(conn, msg_id, 0)
        elif msg_id == 2020:
            if mode == 'late':
                mode = 'normal'
                time.sleep(3)
            reply(conn, msg_id, 0, struct.pack('<Iii', 2, 111, 222))
        elif msg_id == 2021:
            records = struct.pack('<IIIdI', 111, 1280, 720, 60.0, 5) + struct.pack('<IIIdI', 222, 640, 480, 30.0, 0)
            reply(conn, msg_id, 0, struct.pack('<I', 2) + records)
        elif msg_id == 0:
            fourcc, rate, width, height, force, rotate = struct.unpack_from('<IIIIII', data, 24)
            log.write('format %d 0x%x %d %d 0x%x 0x%x %d %d %d\n' % (len(data), bits, remote, msg_id, fourcc, rate,
                                                                   width, height, force * 10 + rotate))
            if mode == 'stall':
                time.sleep(3600)
        elif msg_id == 1:
            count, address = struct.unpack_from('<IQ', data, 24)
            dealloc, copy, pad, kind = struct.unpack_from('<BBBB', data, 36)
            nbytes, = struct.unpack_from('<I', data, 40)
            first = -1
            if fds:
                pixels = mmap.mmap(fds[0], nbytes, prot=mmap.PROT_READ)
                first = pixels[0]
                pixels.close()
            log.write('frame %d 0x%x %d %d %d %d%d%d%d %d %d %d\n' % (len(data), bits, remote, msg_id, count, dealloc,
                                                                   copy, pad, kind, nbytes, len(fds), first))
        for fd in fds:
            os.close(fd)

while True:
    conn, _ = server.accept()
    try:
        serve(conn)
    except OSError:
        pass
    conn.close()
