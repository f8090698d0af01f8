"""A client of the remote-control API for tests and the bench, on python3-websockets.

    async with ApiClient(port) as client:
        token = await client.handshake(phrase)
        answer = await client.request("get_ui_state")
        note = await client.notification()

    client = await connect(port)  # open, retried while the program is still starting

The access key is the MD5 of the phrase's Latin-1 bytes, as the server keeps it. Answers and notifications are
told apart by their "command": a request waits for the answer of its own command and keeps the notifications that
arrive meanwhile for notification(). Every wait is bounded.
"""

import asyncio
import hashlib
import json

import websockets

TIMEOUT = 10.0


def access_key(phrase):
    return hashlib.md5(phrase.encode('latin-1')).hexdigest()


class ApiClient:
    def __init__(self, port, host='127.0.0.1', **connect_options):
        self.url = 'ws://%s:%d' % (host, port)
        self.options = connect_options
        self.socket = None
        self.token = ''
        self.notifications = []

    async def __aenter__(self):
        self.socket = await websockets.connect(self.url, open_timeout=TIMEOUT, max_size=None, **self.options)
        return self

    async def __aexit__(self, *_):
        await self.socket.close()

    async def send(self, message):
        await self.socket.send(message if isinstance(message, (str, bytes)) else json.dumps(message))

    async def receive(self, timeout=TIMEOUT):
        """The next message as JSON; None when nothing came within the time."""
        try:
            text = await asyncio.wait_for(self.socket.recv(), timeout)
        except asyncio.TimeoutError:
            return None
        return json.loads(text)

    async def answer(self, command, timeout=TIMEOUT):
        """The next message that is not a notification, for that command; notifications are kept."""
        loop = asyncio.get_running_loop()
        deadline = loop.time() + timeout
        while True:
            message = await self.receive(max(0.0, deadline - loop.time()))
            if message is None:
                raise AssertionError('no answer to %r within %.1f s' % (command, timeout))
            if message.get('command') == 'notification':
                self.notifications.append(message)
                continue
            if message.get('command') != command:
                raise AssertionError('answer to %r expected, got %r' % (command, message))
            return message

    async def handshake(self, phrase):
        await self.send({'command': 'request_for_access', 'access_key': access_key(phrase)})
        answer = await self.answer('request_for_access')
        if answer.get('status') == 'success':
            self.token = answer['session_token']
        return answer

    async def request(self, command, data=None, token=None, timeout=TIMEOUT):
        message = {'command': command, 'session_token': self.token if token is None else token}
        if data is not None:
            message['data'] = data
        await self.send(message)
        return await self.answer(command, timeout)

    async def notification(self, timeout=TIMEOUT):
        """The oldest notification not yet taken; None when none came within the time."""
        if self.notifications:
            return self.notifications.pop(0)
        loop = asyncio.get_running_loop()
        deadline = loop.time() + timeout
        while True:
            message = await self.receive(max(0.0, deadline - loop.time()))
            if message is None or message.get('command') == 'notification':
                return message
            raise AssertionError('a notification expected, got %r' % (message,))


async def connect(port, timeout=30):
    """An open client of the server on the port. The program may still be starting: its server listens once the
    engine is up, so a refused connection is tried again until the time is over."""
    loop = asyncio.get_running_loop()
    deadline = loop.time() + timeout
    while True:
        try:
            client = ApiClient(port)
            await client.__aenter__()
            return client
        except OSError:
            if loop.time() > deadline:
                raise
            await asyncio.sleep(0.2)
