"""One client of vz_api_bench: "get_ui_state" requests, each sent when the answer to the last has come.

    /usr/bin/python3 api_bench_client.py PORT SECONDS [PHRASE]

With a phrase it first presents the phrase's MD5 as the access key (the remote-control API); without one it sends
the same request with a made-up token of the same length (the bench's echo server). It then sends WARMUP requests
unmeasured, prints "ready" and waits for a line on standard input, so that every client of a run starts together;
then it runs SECONDS and prints one JSON line: the requests answered, the time they took, each round trip in
microseconds (send to the answer parsed) and the size of the last answer. Notifications that arrive meanwhile are
read and skipped. Any other answer, or none within 10 s, ends it with exit code 1.
"""

import asyncio
import hashlib
import json
import sys
import time

import websockets

TIMEOUT = 10.0
WARMUP = 200


async def next_answer(socket, command):
    while True:
        text = await asyncio.wait_for(socket.recv(), TIMEOUT)
        message = json.loads(text)
        if message.get('command') == 'notification':
            continue
        if message.get('command') != command or message.get('status') != 'success':
            raise RuntimeError('unexpected answer: %.200s' % text)
        return text


async def run(port, seconds, phrase):
    async with websockets.connect('ws://127.0.0.1:%d' % port, open_timeout=TIMEOUT, max_size=None,
                                  compression=None) as socket:
        if phrase is not None:
            key = hashlib.md5(phrase.encode('latin-1')).hexdigest()
            await socket.send(json.dumps({'command': 'request_for_access', 'access_key': key}))
            text = await next_answer(socket, 'request_for_access')
            token = json.loads(text)['session_token']
        else:
            token = 'x' * 16
        request = json.dumps({'command': 'get_ui_state', 'session_token': token})

        for _ in range(WARMUP):
            await socket.send(request)
            await next_answer(socket, 'get_ui_state')

        print('ready', flush=True)
        loop = asyncio.get_running_loop()
        await loop.run_in_executor(None, sys.stdin.readline)

        latencies = []
        clock = time.perf_counter_ns
        started = clock()
        end = started + int(seconds * 1e9)
        answer = ''
        while True:
            sent = clock()
            if sent >= end:
                break
            await socket.send(request)
            answer = await next_answer(socket, 'get_ui_state')
            latencies.append((clock() - sent) // 1000)
        elapsed = (clock() - started) / 1e9

    print(json.dumps({'count': len(latencies), 'seconds': elapsed, 'answer_bytes': len(answer.encode('utf-8')),
                      'latencies_us': latencies}), flush=True)


def main():
    port = int(sys.argv[1])
    seconds = float(sys.argv[2])
    phrase = sys.argv[3] if len(sys.argv) > 3 else None
    try:
        asyncio.run(run(port, seconds, phrase))
    except Exception as error:  # one line for the bench, not a traceback
        print('api_bench_client: %s' % error, file=sys.stderr, flush=True)
        sys.exit(1)


if __name__ == '__main__':
    main()
