"""A local program's view of the API server, on python3-websockets: prints one line per step for the test.

    python_client.py PORT PHRASE

    granted TOKEN          the handshake with the key's MD5
    answered STATUS        the answer to a request with that token
    refused ERROR CODE     a handshake with a wrong key: the error and the close code that followed
    foreign ERROR OPEN     the first token presented by another connection: the error, and whether it stays open
"""

import asyncio
import hashlib
import json
import sys

import websockets

TIMEOUT = 10.0


async def receive(socket):
    return json.loads(await asyncio.wait_for(socket.recv(), TIMEOUT))


async def main(port, phrase):
    url = 'ws://127.0.0.1:%d' % port
    key = hashlib.md5(phrase.encode('latin-1')).hexdigest()
    async with websockets.connect(url, open_timeout=TIMEOUT) as first:
        await first.send(json.dumps({'command': 'request_for_access', 'access_key': key}))
        answer = await receive(first)
        token = answer.get('session_token', '')
        print('granted', token, flush=True)
        await first.send(json.dumps({'command': 'get_ui_state', 'session_token': token}))
        print('answered', (await receive(first)).get('status'), flush=True)

        async with websockets.connect(url, open_timeout=TIMEOUT) as wrong:
            await wrong.send(json.dumps({'command': 'request_for_access', 'access_key': key.upper()}))
            answer = await receive(wrong)
            try:
                await asyncio.wait_for(wrong.recv(), TIMEOUT)
            except websockets.ConnectionClosed:
                pass
            print('refused', answer.get('error_message'), wrong.close_code, flush=True)

        async with websockets.connect(url, open_timeout=TIMEOUT) as other:
            await other.send(json.dumps({'command': 'get_ui_state', 'session_token': token}))
            answer = await receive(other)
            await other.ping()
            print('foreign', answer.get('error_message').replace(' ', '_'), other.open, flush=True)


if __name__ == '__main__':
    asyncio.run(main(int(sys.argv[1]), sys.argv[2]))
