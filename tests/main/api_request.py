"""Sends one request to a running vezmora over its remote-control API and prints the answer.

    api_request.py <port> <key phrase> <command> [<data as JSON>]

Waits up to 30 s for the server to listen (the program may still be starting). Prints the answer as JSON and ends
with 0 when its status is "success", else with 1 (and the reason on a failure to reach the server).
"""

import asyncio
import json
import os
import sys

sys.path.insert(0, os.environ['VZ_TEST_SUPPORT'])
from api_client import connect  # noqa: E402


async def request(port, phrase, command, data):
    client = await connect(port)
    try:
        admitted = await client.handshake(phrase)
        if admitted.get('status') != 'success':
            return admitted
        return await client.request(command, data)
    finally:
        await client.__aexit__()


def main():
    port, phrase, command = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    data = json.loads(sys.argv[4]) if len(sys.argv) > 4 else None
    try:
        answer = asyncio.run(asyncio.wait_for(request(port, phrase, command, data), 45))
    except (AssertionError, asyncio.TimeoutError, OSError) as error:
        print('failed:', error or type(error).__name__, flush=True)
        return 1
    print(json.dumps(answer), flush=True)
    return 0 if answer.get('status') == 'success' else 1


if __name__ == '__main__':
    sys.exit(main())
