"""Loads the live scene of a running vezmora over its remote-control API for vz_rest_bench.

    /usr/bin/python3 rest_bench_client.py PORT PHRASE MOVIE PICTURE WINDOW_CAPTION

The live scene (preset 0) is split in four layers, which then show the movie, the whole screen, the window whose
title is that caption and the picture. Prints one line per step; exit code 0 when every request succeeded, else 1 and the
answer that failed. The program may still be starting: the connection is tried for 30 s.
"""

import asyncio
import hashlib
import json
import sys

import websockets

TIMEOUT = 10.0


async def answer(socket, command):
    while True:
        message = json.loads(await asyncio.wait_for(socket.recv(), TIMEOUT))
        if message.get('command') == command:
            return message


async def connect(port):
    loop = asyncio.get_running_loop()
    deadline = loop.time() + 30
    while True:
        try:
            return await websockets.connect('ws://127.0.0.1:%d' % port, open_timeout=TIMEOUT, max_size=None)
        except OSError:
            if loop.time() > deadline:
                raise
            await asyncio.sleep(0.2)


async def run(port, phrase, movie, picture, caption):
    socket = await connect(port)
    key = hashlib.md5(phrase.encode('latin-1')).hexdigest()
    await socket.send(json.dumps({'command': 'request_for_access', 'access_key': key}))
    admitted = await answer(socket, 'request_for_access')
    if admitted.get('status') != 'success':
        raise RuntimeError('refused: %s' % json.dumps(admitted))
    token = admitted['session_token']

    async def request(command, data):
        await socket.send(json.dumps({'command': command, 'session_token': token, 'data': data}))
        reply = await answer(socket, command)
        if reply.get('status') != 'success':
            raise RuntimeError('%s failed: %s' % (command, json.dumps(reply)))
        print('ok:', command, json.dumps(data), flush=True)
        return reply

    # The program names a window "<owner> - <title>": the one whose title is the caption.
    listed = await request('get_application_sources', {})
    names = [a['name'] for a in listed.get('data', {}).get('applications', [])]
    window = next((n for n in names if n == caption or n.endswith(' - ' + caption)), None)
    if window is None:
        raise RuntimeError('no window "%s" among %s' % (caption, json.dumps(names)))

    await request('edit_preset', {'index': 0, 'type': 'cross_splitted'})
    sources = [
        {'type': 'mediafile', 'config': {'path': movie}},
        {'type': 'desktop', 'config': {'area': 'fullscreen'}},
        {'type': 'desktop', 'config': {'area': 'application', 'name': window}},
        {'type': 'mediafile', 'config': {'path': picture}},
    ]
    for layer, source in enumerate(sources):
        await request('set_source', dict(source, index=0, pip_number=layer))
    await socket.close()


def main():
    port, phrase, movie, picture, caption = sys.argv[1:6]
    try:
        asyncio.run(run(int(port), phrase, movie, picture, caption))
    except Exception as error:  # noqa: BLE001 - every failure is one line and exit code 1
        print('error:', error, flush=True)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
