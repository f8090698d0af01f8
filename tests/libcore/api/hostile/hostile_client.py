"""Hostile clients of the remote-control API, run by the hostile-client tests as child processes.

    hostile_client.py fuzz PORT PHRASE SEED COUNT   a seeded flood of malformed messages
    hostile_client.py crowd PORT PHRASE COUNT       many connections held at once
    hostile_client.py huge PORT PHRASE              a message of 100 MB, in one frame and in fragments
    hostile_client.py deaf PORT PHRASE              a client that stops reading while it is sent notifications
    hostile_client.py origin PORT PHRASE            a handshake as a page in a browser makes it
    hostile_client.py lockout PORT PHRASE N SECONDS N connections held without the key while the controller
                                                    connects again and again
    hostile_client.py costly PORT PHRASE COUNT      deep, large messages without a session, COUNT times
    hostile_client.py unmasked PORT PHRASE          frames sent without a mask, and masked ones of every length form

Each mode checks what the server did from the client's side, raises AssertionError (exit code 1) on a fault and
prints one line of JSON with what it counted, for the test to check against the engine's side. Every wait is
bounded, so that a server that hangs fails the test instead of holding it.
"""

import asyncio
import json
import os
import random
import resource
import socket
import struct
import sys
import time

import websockets

sys.path.insert(0, os.environ.get('VZ_API_CLIENT_FOLDER', ''))
from api_client import ApiClient, access_key  # noqa: E402

WAIT = 15.0
READ_ONLY = ['get_current_preset', 'get_ui_state', 'get_current_resolution', 'get_video_resolutions',
             'get_preset_state', 'get_authorization_state']
# Every command the engine knows, mutating ones too: an unadmitted socket may name any of them.
ALL_COMMANDS = READ_ONLY + ['make_preset_active', 'clear_preset', 'set_flip', 'set_rotate', 'set_source',
                            'set_transition_type', 'set_video_resolution', 'save_image', 'hide_or_show_ui',
                            'exit_application', 'edit_preset', 'delete_preset', 'edit_layer', 'delete_layer',
                            'login', 'logout', 'activate_playlist_item', 'get_available_webcams',
                            'get_application_sources']
URL = 'ws://127.0.0.1:%d'


def report(**counted):
    print(json.dumps(counted, sort_keys=True), flush=True)


async def admitted(port, phrase):
    client = ApiClient(port)
    await client.__aenter__()
    answer = await client.handshake(phrase)
    assert answer.get('status') == 'success', answer
    return client


# ---------------------------------------------------------------------------------------------------------------
# fuzz


class Generator:
    """The messages of the flood. Each message says which of its roots are valid requests of the admitted socket;
    everything else is built so that no reading of it is a request the engine would run."""

    def __init__(self, seed, token):
        self.rng = random.Random(seed)
        self.token = token

    def text(self, length=None):
        rng = self.rng
        length = rng.randint(0, 12) if length is None else length
        alphabet = 'abcdefghijklmnopqrstuvwxyz_{}[]":,\\ \u00e9\u4e2d\U0001f600\x00'
        return ''.join(rng.choice(alphabet) for _ in range(length))

    def unknown_command(self):
        rng = self.rng
        while True:
            name = rng.choice(ALL_COMMANDS)
            name = rng.choice([name.upper(), name + ' ', ' ' + name, name.replace('_', '-'), name[:-1],
                               self.text(), '', 'request_for_access_', 'notification'])
            if name not in ALL_COMMANDS and name != 'request_for_access':
                return name

    def random_value(self, depth=0):
        rng = self.rng
        kinds = ['int', 'float', 'str', 'bool', 'null'] + (['list', 'dict'] * 2 if depth < 4 else [])
        kind = rng.choice(kinds)
        if kind == 'int':
            return rng.choice([0, -1, 1, 199, 200, 2 ** 31 - 1, 2 ** 31, -2 ** 31 - 1, 2 ** 63, -2 ** 64,
                               rng.randint(-10 ** 12, 10 ** 12)])
        if kind == 'float':
            return rng.choice([0.5, -1.5, 1e300, -1e300, 3.0])
        if kind == 'str':
            return self.text()
        if kind == 'bool':
            return rng.random() < 0.5
        if kind == 'null':
            return None
        if kind == 'list':
            return [self.random_value(depth + 1) for _ in range(rng.randint(0, 4))]
        keys = ['command', 'session_token', 'data', 'index', 'pip_number', 'name', 'type', 'config', 'path',
                'access_key', 'x', 'is_hidden', self.text()]
        return {rng.choice(keys): self.random_value(depth + 1) for _ in range(rng.randint(0, 5))}

    def unreadable_number(self):
        """A value that jsoncpp cannot read as a 32-bit integer."""
        return self.rng.choice(['1', '', {}, [], [1], {'index': 0}, 2 ** 31, -2 ** 31 - 1, 2 ** 40, 1e300,
                                -1e300, 2 ** 64])

    def unreadable_text(self):
        return self.rng.choice([{}, [], ['name'], {'a': 'b'}])

    def known_but_unreadable(self, token):
        """A known command whose arguments cannot be read: the request must be dropped unanswered. The flawed
        member comes first, so that no text cut short from it reads as a request."""
        rng = self.rng
        command = rng.choice(ALL_COMMANDS)
        flaw = rng.randrange(5)
        if flaw == 0:
            return {'data': rng.choice(['data', 5, [], [{'index': 0}], True]), 'command': command,
                    'session_token': token}
        if flaw == 1:
            return {'data': {'index': self.unreadable_number(), 'name': self.text()}, 'command': command,
                    'session_token': token}
        if flaw == 2:
            return {'data': {'pip_number': self.unreadable_number(), 'index': 0}, 'command': command,
                    'session_token': token}
        if flaw == 3:
            return {'command': self.unreadable_text(), 'session_token': token}
        return {'session_token': self.unreadable_text(), 'command': command}

    def stranger_request(self):
        """Anything, mutating commands included, with no token, a guessed one or the admitted socket's."""
        rng = self.rng
        request = {'command': rng.choice(ALL_COMMANDS)}
        token = rng.choice([None, '', self.token, self.token.lower(), 'A' * 16, self.text(16), 5, {}])
        if token is not None:
            request['session_token'] = token
        if rng.random() < 0.7:
            request['data'] = rng.choice([{'index': rng.choice([0, 1, -1]), 'name': 'stranger',
                                           'pip_number': 0, 'type': 'horizontally'},
                                          self.random_value(1)])
        return request

    def valid(self):
        request = {'command': self.rng.choice(READ_ONLY), 'session_token': self.token}
        if request['command'] == 'get_preset_state':
            request['data'] = {'index': 0}
        return request

    def root(self, stranger):
        """One root: (its text, the command it validly asks for or None)."""
        rng = self.rng
        pick = rng.random()
        if not stranger and pick < 0.25:
            request = self.valid()
            return json.dumps(request), request['command']
        if pick < 0.5:
            request = self.stranger_request() if stranger else self.known_but_unreadable(self.token)
            return json.dumps(request), None
        if pick < 0.75:
            value = self.random_value()
            if isinstance(value, dict) and not stranger:
                value['command'] = self.unknown_command()
                value['session_token'] = self.token
            elif isinstance(value, dict) and value.get('command') == 'request_for_access':
                value['command'] = 'request_for_access '
            return json.dumps(value), None
        # Broken text: cut short, a stray character, a comment, single quotes.
        text = json.dumps(self.stranger_request() if stranger else self.known_but_unreadable(self.token))
        broken = rng.choice([text[:rng.randint(1, max(1, len(text) - 1))] + '}', text.replace('"', "'"),
                             '{/* c */' + text[1:], text[:-1] + ',}', '{"command": }', '{]'])
        return broken, None

    def message(self, stranger):
        """(kind, payload, the valid commands of it in order). The payload is str, or bytes for a binary frame
        or a text frame that is not UTF-8."""
        rng = self.rng
        pick = rng.random()
        if pick < 0.00025:
            big = 'x' * 1000000
            request = {'command': big} if stranger else {'command': 'edit_preset', 'session_token': self.token,
                                                         'data': {'index': 'x', 'name': big}}
            return 'big', json.dumps(request), []
        if pick < 0.0005:
            depth = 100000
            nested = rng.choice(['[' * depth + ']' * depth, '{"a":' * depth + '1' + '}' * depth])
            return 'deep', '{"command": "get_ui_state", "session_token": "%s", "data": %s}' % (
                self.token, nested), []
        if pick < 0.0015:
            return 'not_utf8', rng.choice([b'\xff\xfe', b'{"command": "\xc3\x28"}', b'\xed\xa0\x80',
                                           b'{"a": "\xf8\x88\x80\x80\x80"}']), []
        if pick < 0.02:
            request = self.valid() if not stranger else self.stranger_request()
            return 'binary', json.dumps(request).encode(), []
        if pick < 0.12:
            # Several roots in one message, with text between them and perhaps an unbalanced end.
            roots = [self.root(stranger) for _ in range(rng.randint(2, 6))]
            separators = [' ', '', '\n', 'x', '[1]', 'null']
            joined = roots[0][0]
            for text, _ in roots[1:]:
                joined += rng.choice(separators) + text
            end = rng.randrange(4)
            if end == 0:
                # A closing brace with no opening one: nothing of the message is dispatched.
                cut = rng.randint(1, len(roots) - 1)
                joined = ' '.join(t for t, _ in roots[:cut]) + ' } ' + ' '.join(t for t, _ in roots[cut:])
            elif end == 1:
                # A root that never closes: dropped, the ones before it are not.
                joined += ' {"command": "get_ui_state", "session_token": "%s"' % self.token
            return 'roots', joined, dispatched(joined, roots)
        text, command = self.root(stranger)
        return 'root', text, dispatched(text, [(text, command)])


def split_roots(text):
    """The server's cutting of a message into roots: braces counted outside strings, None for a closing brace
    without an opening one."""
    roots, depth, start, position = [], 0, 0, 0
    in_string = escaped = False
    while position < len(text):
        c = text[position]
        if depth > 0 and in_string:
            if escaped:
                escaped = False
            elif c == '\\':
                escaped = True
            elif c == '"':
                in_string = False
            position += 1
            continue
        if depth > 0 and c == '"':
            in_string = True
            position += 1
            continue
        if c == '{':
            depth += 1
        elif c == '}':
            depth -= 1
            if depth < 0:
                return None
        if depth != 0:
            position += 1
            continue
        following = text.find('{', position)
        roots.append(text[start:following if following >= 0 else len(text)])
        if following < 0:
            return roots
        start = position = following
    return roots


def dispatched(message, roots):
    """The valid commands of a message, in order: the pieces the server cuts that begin with a valid root."""
    valid = [(text, command) for text, command in roots if command]
    # Most messages hold no valid root; cutting them, character by character, would find nothing to count.
    if not valid:
        return []
    pieces = split_roots(message)
    if pieces is None:
        return []
    found = []
    for piece in pieces:
        for text, command in valid:
            if piece.startswith(text):
                found.append(command)
                break
    return found


class Socket:
    """A connection that keeps every message it receives; connected again when the server closes it."""

    def __init__(self, port, phrase, admit):
        self.port, self.phrase, self.admit = port, phrase, admit
        self.received = []
        self.closes = []
        self.connections = 0
        self.ws = None
        self.token = ''
        self.reader = None

    async def connect(self):
        self.ws = await websockets.connect(URL % self.port, open_timeout=WAIT, max_size=None, max_queue=None)
        self.connections += 1
        if self.admit:
            await self.ws.send(json.dumps({'command': 'request_for_access', 'access_key': access_key(self.phrase)}))
            answer = json.loads(await asyncio.wait_for(self.ws.recv(), WAIT))
            assert answer.get('status') == 'success', answer
            self.token = answer['session_token']
        self.reader = asyncio.ensure_future(self.read(self.ws))

    async def read(self, ws):
        try:
            async for message in ws:
                self.received.append(json.loads(message))
        except websockets.ConnectionClosed:
            pass
        self.closes.append(ws.close_code)

    async def send(self, payload, text_frame=True):
        for _ in range(3):
            try:
                if isinstance(payload, bytes) and text_frame:
                    # A text frame whose bytes are not UTF-8; the library would not send one of its own accord.
                    await self.ws.write_frame(True, websockets.frames.OP_TEXT, payload)
                else:
                    await self.ws.send(payload)
                return True
            except websockets.ConnectionClosed:
                await self.reader
                await self.connect()
        return False

    async def close(self):
        await self.ws.close()
        await self.reader


async def fuzz(port, phrase, seed, count):
    member = Socket(port, phrase, admit=True)
    await member.connect()
    stranger = Socket(port, phrase, admit=False)
    await stranger.connect()
    generator = Generator(seed, member.token)
    expected = {}
    kinds = {}
    throwaways = []
    not_utf8_closes = set()
    for number in range(count):
        to_stranger = number % 2 == 1
        kind, payload, valid = generator.message(to_stranger)
        kinds[kind] = kinds.get(kind, 0) + 1
        if kind == 'not_utf8':
            # The server may close a socket for text that is not UTF-8: sent on sockets of their own, admitted
            # or not, a few kept open at a time.
            throwaway = Socket(port, phrase, admit=not to_stranger)
            await throwaway.connect()
            await throwaway.send(payload)
            throwaways.append(throwaway)
            if len(throwaways) > 10:
                oldest = throwaways.pop(0)
                await oldest.close()
                not_utf8_closes.update(oldest.closes)
            continue
        target = stranger if to_stranger else member
        await target.send(payload, text_frame=kind != 'binary')
        for command in valid:
            expected[command] = expected.get(command, 0) + 1
        if number % 500 == 0:
            await asyncio.sleep(0)
    # Every valid request is answered, once, and nothing else is.
    loop = asyncio.get_running_loop()
    deadline = loop.time() + 30.0
    total = sum(expected.values())

    def answers():
        return [m for m in member.received if m.get('command') != 'notification']

    while len([a for a in answers() if a.get('status') == 'success']) < total and loop.time() < deadline:
        await asyncio.sleep(0.1)
    await asyncio.sleep(0.5)
    got = {}
    refused = 0
    for answer in answers():
        if answer.get('status') == 'failed' and answer.get('error_message') == 'expired session token':
            # The session layer's own refusal of a root that names no readable token: nothing ran for it.
            refused += 1
            continue
        got[answer.get('command')] = got.get(answer.get('command'), 0) + 1
        assert answer.get('status') == 'success', answer
        assert answer.get('session_token') == member.token, answer
    assert member.connections == 1, 'the admitted socket was closed %r' % member.closes
    unexpected = [a for a in answers() if a.get('command') not in expected and a.get('status') == 'success'][:3]
    assert got == expected, 'answers %r for the valid requests %r, such as %r' % (got, expected, unexpected)
    strangers = [m for m in stranger.received]
    for message in strangers:
        assert message.get('command') != 'notification', 'a notification reached an unadmitted socket'
        assert message.get('status') == 'failed' and message.get('error_message') == 'expired session token', \
            message
    for throwaway in throwaways:
        await throwaway.close()
        not_utf8_closes.update(throwaway.closes)
    await member.close()
    await stranger.close()
    report(valid=total, kinds=kinds, not_utf8_closes=sorted(c for c in not_utf8_closes if c is not None), member_refused=refused, stranger_answers=len(strangers), stranger_connections=stranger.connections)


# ---------------------------------------------------------------------------------------------------------------
# crowd


async def crowd(port, phrase, count):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    member = await admitted(port, phrase)
    loop = asyncio.get_running_loop()
    started = loop.time()
    # A TCP connection that never asks for the WebSocket upgrade.
    silent = socket.create_connection(('127.0.0.1', port))
    silent.setblocking(False)

    closes = []

    # Connections are opened a few dozen at a time, so that the listen backlog does not turn them away.
    opening = asyncio.Semaphore(32)

    async def hold():
        try:
            async with opening:
                ws = await websockets.connect(URL % port, open_timeout=WAIT, close_timeout=WAIT)
        except (OSError, websockets.InvalidHandshake, asyncio.TimeoutError) as error:
            closes.append(('refused', repr(error), loop.time() - started))
            return
        try:
            await asyncio.wait_for(ws.wait_closed(), 30.0)
        except asyncio.TimeoutError:
            pass
        closes.append((ws.close_code, ws.close_reason, loop.time() - started))

    holders = [asyncio.ensure_future(hold()) for _ in range(count - 1)]
    # The admitted client is served while the others come and go.
    served = 0
    while not all(h.done() for h in holders) and loop.time() - started < 40.0:
        answer = await member.request('get_ui_state', timeout=WAIT)
        assert answer.get('status') == 'success', answer
        served += 1
        await asyncio.sleep(0.1)
    await asyncio.gather(*holders)
    # The silent connection is closed by the server's handshake deadline.
    silent_closed = None
    while silent_closed is None and loop.time() - started < 45.0:
        try:
            data = silent.recv(4096)
            if not data:
                silent_closed = loop.time() - started
        except BlockingIOError:
            await asyncio.sleep(0.1)
        except ConnectionResetError:
            silent_closed = loop.time() - started
    silent.close()
    answer = await member.request('get_ui_state', timeout=WAIT)
    assert answer.get('status') == 'success', answer
    # Places are free again once the crowd has gone.
    late = await admitted(port, phrase)
    assert (await late.request('get_ui_state')).get('status') == 'success'
    await late.__aexit__()
    await member.__aexit__()
    # Turned away during the upgrade, when more wait to be accepted than the WebSocket server queues: closed at
    # once as well.
    turned_away = [c for c in closes if c[0] == 'refused']
    closes = [c for c in closes if c[0] != 'refused']
    too_many = [c for c in closes if c[1] == 'too many clients'] + turned_away
    gave_way = [c for c in closes if c[1] == 'too many waiting clients']
    idle = [c for c in closes if c[1] == 'no access request']
    other = [c for c in closes if c[1] not in ('too many clients', 'too many waiting clients', 'no access request')]
    report(too_many=len(too_many), turned_away=len(turned_away),
           too_many_codes=sorted({c[0] for c in too_many if c[0] != 'refused'}),
           gave_way=len(gave_way), gave_way_codes=sorted({c[0] for c in gave_way}),
           gave_way_latest=max([c[2] for c in gave_way] or [0]), idle=len(idle),
           idle_codes=sorted({c[0] for c in idle}), idle_earliest=min([c[2] for c in idle] or [0]),
           other=[list(map(str, c)) for c in other[:5]], served=served, silent_closed=silent_closed)


# ---------------------------------------------------------------------------------------------------------------
# lockout


async def lockout(port, phrase, holders, seconds):
    """A local program holds HOLDERS connections without the key and opens a new one whenever one is closed,
    for SECONDS; meanwhile the controller connects afresh and asks for access again and again."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    loop = asyncio.get_running_loop()
    end = loop.time() + seconds
    opened = 0

    async def hold():
        nonlocal opened
        while loop.time() < end:
            try:
                ws = await websockets.connect(URL % port, open_timeout=WAIT, close_timeout=1.0)
            except (OSError, websockets.InvalidHandshake, asyncio.TimeoutError):
                await asyncio.sleep(0.05)
                continue
            opened += 1
            try:
                await asyncio.wait_for(ws.wait_closed(), max(0.1, end - loop.time()))
            except asyncio.TimeoutError:
                await ws.close()

    held = [asyncio.ensure_future(hold()) for _ in range(holders)]
    # The holders take their places first.
    while opened < holders and loop.time() < end:
        await asyncio.sleep(0.05)
    held_at_start = opened
    tries, admitted_count, worst, refusals = 0, 0, 0.0, []
    while loop.time() < end - 1.0:
        tries += 1
        began = loop.time()
        try:
            async with ApiClient(port) as controller:
                answer = await controller.handshake(phrase)
                if answer.get('status') == 'success':
                    served = await controller.request('get_ui_state', timeout=WAIT)
                    if served.get('status') == 'success':
                        admitted_count += 1
                        worst = max(worst, loop.time() - began)
                        continue
                refusals.append(repr(answer))
        except Exception as error:  # noqa: BLE001 - every way of being refused counts
            refusals.append(repr(error))
        await asyncio.sleep(0.2)
    await asyncio.gather(*held)
    report(tries=tries, admitted=admitted_count, worst=worst, held_at_start=held_at_start, opened=opened,
           refusals=refusals[:5])


# ---------------------------------------------------------------------------------------------------------------
# costly


async def costly(port, phrase, count):
    """Messages that cost the server far more than their size when read whole or repeated: 402 KB of 990 nested
    arrays around 200,000 zeros, under an unknown token, from a socket without a session; each must come back as
    a short refusal."""
    zeros = ','.join(['0'] * 200000)
    message = '{"command": "get_ui_state", "session_token": "AAAAAAAAAAAAAAAA", "data": %s%s%s}' % (
        '[' * 990, zeros, ']' * 990)
    sizes = []
    async with websockets.connect(URL % port, max_size=None, open_timeout=WAIT) as ws:
        for _ in range(count):
            await ws.send(message)
            answer = await asyncio.wait_for(ws.recv(), 30.0)
            sizes.append(len(answer))
            refusal = json.loads(answer)
            assert refusal.get('error_message') == 'expired session token', answer[:200]
    # The server goes on serving.
    after = await admitted(port, phrase)
    assert (await after.request('get_ui_state')).get('status') == 'success'
    await after.__aexit__()
    report(message_size=len(message), answer_sizes=sorted(set(sizes)), answers=len(sizes))


# ---------------------------------------------------------------------------------------------------------------
# huge


async def huge(port, phrase):
    codes, ends, sent = [], [], []
    size = 100 * 1000 * 1000
    for fragmented in (False, True):
        client = ApiClient(port)
        await client.__aenter__()
        await client.handshake(phrase)
        head = '{"command": "edit_preset", "session_token": "%s", "data": {"index": 0, "name": "' % client.token
        ws = client.socket
        fragments = 0
        try:
            if fragmented:
                # Fragments of a megabyte, one at a time, until the server closes.
                piece = ('y' * (1000 * 1000)).encode()
                await ws.write_frame(False, websockets.frames.OP_TEXT, head.encode())
                for _ in range(size // len(piece)):
                    if not ws.open:
                        break
                    await ws.write_frame(False, websockets.frames.OP_CONT, piece)
                    fragments += 1
                    # Time for the close frame to be read before more is written: a reset that follows it
                    # would take it along.
                    await asyncio.sleep(0.2)
                if ws.open:
                    await ws.write_frame(True, websockets.frames.OP_CONT, b'"}}')
            else:
                # One frame that declares all 100 MB, written a megabyte at a time (a zero mask key leaves the
                # payload as it is), with time between for the server's close frame to be read.
                ws.transport.write(bytes([0x81, 0x80 | 127]) + struct.pack('!Q', size + len(head) + 3) +
                                   b'\0\0\0\0' + head.encode())
                piece = b'y' * (1000 * 1000)
                for _ in range(size // len(piece)):
                    if not ws.open:
                        break
                    ws.transport.write(piece)
                    fragments += 1
                    await asyncio.sleep(0.2)
                if ws.open:
                    ws.transport.write(b'"}}')
            await asyncio.wait_for(ws.wait_closed(), WAIT)
        except websockets.ConnectionClosed as error:
            ends.append(repr(error))
        except asyncio.TimeoutError:
            raise AssertionError('a 100 MB message did not close the socket')
        sent.append(fragments)
        # The code of the close frame the server sent; the connection may end in a reset after it, as the server
        # drops what it has not read.
        received = getattr(ws, 'close_rcvd', None)
        codes.append(received.code if received is not None else ws.close_code)
    # The server goes on serving.
    after = await admitted(port, phrase)
    state = await after.request('get_preset_state', {'index': 0})
    assert state.get('status') == 'success', state
    await after.__aexit__()
    report(codes=codes, ends=ends, fragments=sent, name_length=len(state.get('data', {}).get('name', '')))


# ---------------------------------------------------------------------------------------------------------------
# deaf


OP_CONT, OP_TEXT, OP_BINARY, OP_CLOSE, OP_PING, OP_PONG = 0x0, 0x1, 0x2, 0x8, 0x9, 0xA


def frame(payload, opcode=OP_TEXT, masked=True, final=True):
    """A frame as a client sends it, masked unless told otherwise, its length in the shortest of the three forms."""
    if isinstance(payload, str):
        payload = payload.encode()
    mask_bit = 0x80 if masked else 0
    head = bytes([(0x80 if final else 0) | opcode])
    if len(payload) < 126:
        head += bytes([mask_bit | len(payload)])
    elif len(payload) < 65536:
        head += bytes([mask_bit | 126]) + struct.pack('!H', len(payload))
    else:
        head += bytes([mask_bit | 127]) + struct.pack('!Q', len(payload))
    if not masked:
        return head + payload
    mask = os.urandom(4)
    return head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload))


def read_frame(connection):
    """One unmasked frame from the server: (opcode, payload)."""
    def exactly(n):
        data = b''
        while len(data) < n:
            chunk = connection.recv(n - len(data))
            if not chunk:
                raise ConnectionError('closed')
            data += chunk
        return data
    first, second = exactly(2)
    length = second & 0x7F
    if length == 126:
        length = struct.unpack('!H', exactly(2))[0]
    elif length == 127:
        length = struct.unpack('!Q', exactly(8))[0]
    return first & 0x0F, exactly(length)


async def deaf(port, phrase):
    # The deaf client speaks WebSocket by hand, so that it alone decides when it reads; a small receive buffer
    # keeps the kernel from reading for it.
    connection = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    connection.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    connection.settimeout(WAIT)
    connection.connect(('127.0.0.1', port))
    connection.sendall(b'GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n'
                       b'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n' % port)
    response = b''
    while b'\r\n\r\n' not in response:
        response += connection.recv(1)
    assert b' 101 ' in response.split(b'\r\n')[0], response
    connection.sendall(frame(json.dumps({'command': 'request_for_access', 'access_key': access_key(phrase)})))
    while True:
        opcode, payload = read_frame(connection)
        if opcode == 1 and json.loads(payload).get('command') == 'request_for_access':
            assert json.loads(payload).get('status') == 'success', payload
            break

    # From here on it reads nothing, while another client makes the engine send every admitted client a
    # snapshot of the presets per rename.
    talker = await admitted(port, phrase)
    sent_to_deaf = 0
    for number in range(300):
        name = ('%04d' % number) * 25000
        answer = await talker.request('edit_preset', {'index': 0, 'name': name}, timeout=30.0)
        assert answer.get('status') == 'success', answer
        sent_to_deaf += len(name)
        talker.notifications.clear()
    assert (await talker.request('get_ui_state')).get('status') == 'success'
    await talker.__aexit__()

    # Reading now finds the end of a dropped connection, not everything it was sent.
    received = 0
    ended = None
    connection.settimeout(WAIT)
    try:
        while True:
            chunk = connection.recv(1 << 20)
            if not chunk:
                ended = 'closed'
                break
            received += len(chunk)
    except ConnectionResetError:
        ended = 'reset'
    except socket.timeout:
        ended = None
    connection.close()
    assert ended, 'the deaf client is still connected after %d bytes' % received
    report(ended=ended, received=received, sent_to_deaf=sent_to_deaf)


# ---------------------------------------------------------------------------------------------------------------
# origin


async def origin(port, phrase):
    refused = []
    for page in ('http://evil.example', 'null', 'http://127.0.0.1:8080'):
        try:
            ws = await websockets.connect(URL % port, origin=page, open_timeout=WAIT)
        except websockets.InvalidStatusCode as error:
            refused.append(error.status_code)
            continue
        except (websockets.InvalidHandshake, OSError, websockets.ConnectionClosed) as error:
            refused.append(repr(error))
            continue
        # Upgraded: it must at least not be admitted.
        await ws.send(json.dumps({'command': 'request_for_access', 'access_key': access_key(phrase)}))
        try:
            answer = json.loads(await asyncio.wait_for(ws.recv(), WAIT))
        except websockets.ConnectionClosed:
            refused.append('closed %s' % ws.close_code)
            continue
        raise AssertionError('a page from %s was answered %r' % (page, answer))
    program = await admitted(port, phrase)
    assert (await program.request('get_ui_state')).get('status') == 'success'
    await program.__aexit__()
    report(refused=refused)


# ---------------------------------------------------------------------------------------------------------------
# unmasked

UPGRADE = (b'GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n'
           b'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n')
# Between the writes of a frame cut in pieces, so that the server reads each piece on its own.
PACE = 0.05


class RawClient:
    """A client that speaks WebSocket by hand, so that it can send what a library would not."""

    def __init__(self, port):
        self.port = port
        self.connection = socket.create_connection(('127.0.0.1', port), timeout=WAIT)
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.received = b''
        self.token = ''

    def close(self):
        self.connection.close()

    def send(self, data):
        """False when the server has ended the connection already."""
        try:
            self.connection.sendall(data)
            return True
        except ConnectionError:
            return False

    def _more(self):
        chunk = self.connection.recv(1 << 16)
        if not chunk:
            raise ConnectionError('closed')
        self.received += chunk

    def _take(self, count):
        while len(self.received) < count:
            self._more()
        taken, self.received = self.received[:count], self.received[count:]
        return taken

    def upgrade(self, following=b''):
        """The upgrade request, with `following` in the same write; the status line of the answer."""
        self.send(UPGRADE % self.port + following)
        while b'\r\n\r\n' not in self.received:
            self._more()
        response, self.received = self.received.split(b'\r\n\r\n', 1)
        return response.split(b'\r\n')[0]

    def read_frame(self):
        """(opcode, payload) of the server's next frame, which is never masked."""
        first, second = self._take(2)
        assert not second & 0x80, 'the server masked a frame'
        length = second & 0x7F
        if length == 126:
            length = struct.unpack('!H', self._take(2))[0]
        elif length == 127:
            length = struct.unpack('!Q', self._take(8))[0]
        return first & 0x0F, self._take(length)

    def answer(self, command):
        """The next message that is not a notification, which must answer `command`."""
        while True:
            opcode, payload = self.read_frame()
            assert opcode == OP_TEXT, 'frame %d while waiting for the answer to %s' % (opcode, command)
            message = json.loads(payload)
            if message.get('command') != 'notification':
                assert message.get('command') == command, message
                return message

    def request(self, request, framed=None):
        self.send(framed if framed is not None else frame(json.dumps(request)))
        return self.answer(request['command'])

    def admit(self, phrase):
        answer = self.request({'command': 'request_for_access', 'access_key': access_key(phrase)})
        assert answer.get('status') == 'success', answer
        self.token = answer['session_token']

    def until_ended(self):
        """The frames the server sends until it ends the connection, and how it ended it: 'closed', 'reset', or
        None when it kept the connection open."""
        frames = []
        try:
            while True:
                frames.append(self.read_frame())
        except ConnectionResetError:
            return frames, 'reset'
        except ConnectionError:
            return frames, 'closed'
        except socket.timeout:
            return frames, None


def padded(token, size):
    """A get_ui_state request of exactly `size` bytes: blanks between its members make up the length."""
    head, tail = '{"command": "get_ui_state",', ' "session_token": "%s"}' % token
    assert size >= len(head) + len(tail)
    return head + ' ' * (size - len(head) - len(tail)) + tail


def unmasked(port, phrase):
    """Each row on a connection of its own, after the access request and one request answered: writes that carry
    an unmasked frame, a request to rename the first preset. The server must answer with a close frame of code 1002
    and end the connection, and neither answer the rename nor act on a ping or close frame it was sent unmasked.
    Then masked frames of every length form, control frames and fragments on one connection are served as before."""

    def rename(token, name):
        return json.dumps({'command': 'edit_preset', 'session_token': token, 'data': {'index': 0, 'name': name}})

    def cut(data, *at):
        ends = list(at) + [len(data)]
        return [data[start:end] for start, end in zip([0] + list(at), ends)]

    def split(token):
        """A masked request in five pieces, answered, then the unmasked rename in four."""
        masked = frame(padded(token, 300))
        return ([(piece, None) for piece in cut(masked, 1, 2, 3, 5)[:-1]] + [(cut(masked, 5)[1], 'get_ui_state')] +
                [(piece, None) for piece in cut(frame(rename(token, 'split'), masked=False), 1, 2, 3)])

    # Each row: its name and, given the token, the writes: (bytes, the command whose answer is awaited after it).
    rows = [
        ('text', lambda t: [(frame(rename(t, 'text'), masked=False), None)]),
        ('binary', lambda t: [(frame(rename(t, 'binary'), OP_BINARY, masked=False), None)]),
        ('ping', lambda t: [(frame(b'are you there', OP_PING, masked=False), None)]),
        ('close', lambda t: [(frame(struct.pack('!H', 1000) + b'bye', OP_CLOSE, masked=False), None)]),
        ('16-bit length', lambda t: [(frame(rename(t, 'x' * 300), masked=False), None)]),
        ('64-bit length', lambda t: [(frame(rename(t, 'x' * 70000), masked=False), None)]),
        ('masked then unmasked in one write',
         lambda t: [(frame(padded(t, 100)) + frame(rename(t, 'after a masked one'), masked=False), None)]),
        ('unmasked continuation of a masked fragment',
         lambda t: [(frame(rename(t, 'continued')[:20], final=False) +
                     frame(rename(t, 'continued')[20:], OP_CONT, masked=False), None)]),
        ('split across writes', split),
    ]
    closes, ends = {}, {}
    for name, writes in rows:
        client = RawClient(port)
        status = client.upgrade()
        assert b' 101 ' in status, status
        client.admit(phrase)
        assert client.request({'command': 'get_ui_state', 'session_token': client.token}).get('status') == 'success'
        answered = []
        steps = writes(client.token)
        for number, (data, awaited) in enumerate(steps):
            if number > 0:
                time.sleep(PACE)
            if not client.send(data):
                break
            if awaited:
                answered.append(client.answer(awaited).get('status'))
        frames, ended = client.until_ended()
        client.close()
        assert answered == ['success' for _, awaited in steps if awaited], (name, answered)
        texts = [json.loads(payload) for opcode, payload in frames if opcode == OP_TEXT]
        assert not [m for m in texts if m.get('command') == 'edit_preset'], (name, 'the unmasked request', texts)
        assert not [f for f in frames if f[0] == OP_PONG], (name, 'a ping sent unmasked was answered')
        close_frames = [payload for opcode, payload in frames if opcode == OP_CLOSE]
        assert len(close_frames) == 1, (name, frames)
        closes[name] = struct.unpack('!H', close_frames[0][:2])[0]
        assert ended, (name, 'the connection stayed open')
        ends[name] = ended

    # An unmasked frame in the same write as the upgrade request: the connection is dropped before it is upgraded,
    # or, should the server read the request on its own first, closed as above. Either way nothing answers it.
    early = RawClient(port)
    try:
        status = early.upgrade(frame(json.dumps({'command': 'request_for_access', 'access_key': access_key(phrase)}),
                                     masked=False))
    except ConnectionError:
        status = None
    frames, ended = early.until_ended() if status else ([], 'dropped')
    early.close()
    assert not [f for f in frames if f[0] == OP_TEXT], ('with the upgrade', frames)
    assert ended, 'the connection of an unmasked frame sent with the upgrade stayed open'

    # Masked frames of every length form, at the edges of each, control frames and fragments: all served.
    client = RawClient(port)
    assert b' 101 ' in client.upgrade()
    client.admit(phrase)
    sizes = [125, 126, 65535, 65536, 70000]
    for size in sizes:
        answer = client.request({'command': 'get_ui_state'}, frame(padded(client.token, size)))
        assert answer.get('status') == 'success', (size, answer)
    for payload in (b'', b'x' * 125):
        client.send(frame(payload, OP_PING))
        assert client.read_frame() == (OP_PONG, payload), 'no pong for a masked ping of %d bytes' % len(payload)
    whole = padded(client.token, 200)
    client.send(frame(whole[:50], final=False) + frame(b'', OP_PING) + frame(whole[50:], OP_CONT))
    assert client.read_frame() == (OP_PONG, b'')
    assert client.answer('get_ui_state').get('status') == 'success'
    client.close()
    report(closes=closes, ends=ends, early=ended, sizes=sizes)


def main():
    mode, port = sys.argv[1], int(sys.argv[2])
    phrase = sys.argv[3]
    if mode == 'fuzz':
        asyncio.run(fuzz(port, phrase, int(sys.argv[4]), int(sys.argv[5])))
    elif mode == 'crowd':
        asyncio.run(crowd(port, phrase, int(sys.argv[4])))
    elif mode == 'huge':
        asyncio.run(huge(port, phrase))
    elif mode == 'deaf':
        asyncio.run(deaf(port, phrase))
    elif mode == 'origin':
        asyncio.run(origin(port, phrase))
    elif mode == 'lockout':
        asyncio.run(lockout(port, phrase, int(sys.argv[4]), float(sys.argv[5])))
    elif mode == 'costly':
        asyncio.run(costly(port, phrase, int(sys.argv[4])))
    elif mode == 'unmasked':
        unmasked(port, phrase)
    else:
        raise SystemExit('unknown mode ' + mode)


if __name__ == '__main__':
    main()
