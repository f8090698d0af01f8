"""Drives a running vezmora over its remote-control API as an outside program would.

    remote_control_scenario.py <port> <key phrase> <folder for stills>

Prints one line per step and ends with 0 when every step gave what it should, else with 1 and the reason.
"""

import asyncio
import json
import os
import re
import sys

sys.path.insert(0, os.environ['VZ_TEST_SUPPORT'])
from api_client import access_key, connect  # noqa: E402

TOKEN = re.compile(r'^[0-9A-Za-z]{16}$')


def check(condition, what, message=None):
    if not condition:
        raise AssertionError('%s: %s' % (what, json.dumps(message) if message is not None else 'no'))
    print('ok:', what, flush=True)


async def drain(client, seconds):
    """The notifications that arrive within the time."""
    notes = list(client.notifications)
    client.notifications.clear()
    while True:
        note = await client.notification(seconds)
        if note is None:
            return notes
        notes.append(note)


async def scenario(port, phrase, folder):
    intruder = await connect(port)
    refused = await intruder.handshake('not the phrase')
    check(refused == {'command': 'request_for_access', 'status': 'failed', 'error_message': 'wrong key'},
          'a wrong key is refused', refused)
    await asyncio.wait_for(intruder.socket.wait_closed(), 10)
    check(intruder.socket.close_code == 1000, 'the refused socket is closed normally', intruder.socket.close_code)

    a = await connect(port)
    b = await connect(port)
    admitted = await a.handshake(phrase)
    check(admitted['status'] == 'success' and TOKEN.match(admitted['session_token']), 'the key admits', admitted)
    await b.handshake(phrase)
    check(TOKEN.match(b.token) and b.token != a.token, 'a second client gets a token of its own', b.token)

    expired = await a.request('get_ui_state', token='')
    check(expired['status'] == 'failed' and expired['error_message'] == 'expired session token',
          'a request without a token is refused', expired)
    borrowed = await b.request('get_ui_state', token=a.token)
    check(borrowed['error_message'] == 'expired session token', "another socket's token is refused", borrowed)

    ui = await a.request('get_ui_state')
    check(ui == {'command': 'get_ui_state', 'data': {'is_hidden': False}, 'session_token': a.token,
                 'status': 'success'}, 'the window shows from the start', ui)
    # Hidden and shown again on request; the state follows once the window has changed (a later turn of the
    # program's event loop than the answer).
    for hidden in (True, False):
        toggled = await a.request('hide_or_show_ui', {'is_hidden': hidden})
        check(toggled['status'] == 'success', 'hide_or_show_ui is answered', toggled)
        loop = asyncio.get_running_loop()
        deadline = loop.time() + 10
        while True:
            ui = await a.request('get_ui_state')
            if ui['data'] == {'is_hidden': hidden} or loop.time() > deadline:
                break
            await asyncio.sleep(0.1)
        check(ui['data'] == {'is_hidden': hidden}, 'get_ui_state follows hide_or_show_ui', ui)
    live = await a.request('get_current_preset')
    check(live['status'] == 'success' and live['data']['index'] == 0, 'the first preset is live', live)

    await drain(a, 0.5)
    await drain(b, 0.1)
    source = await a.request('set_source', {'index': 0, 'pip_number': 0, 'type': 'blank_image',
                                            'config': {'color': 'Red'}})
    check(source['status'] == 'success' and source['data']['config'] == {'color': 'Red'}, 'a colour is set', source)
    for name, client in (('a', a), ('b', b)):
        notes = await drain(client, 1.5)
        check(notes and all(n['type'] == 'presets_state_changed' for n in notes),
              'client %s hears of the change' % name, notes)
        layers = notes[-1]['data']['presets'][0]['layers']
        check(any(s['type'] == 'blank_image' and s['config'] == {'color': 'Red'}
                  for layer in layers for s in layer.get('sources', [])), 'its snapshot shows the colour', layers)

    # The video thread shows the new source in its next frames.
    await asyncio.sleep(1.0)
    first = await a.request('save_image', {'index': 0, 'path': folder})
    check(first['status'] == 'success' and re.search(r'/captured_\d{8}_\d{6}\.jpg$', first['data']['path']),
          'a still is saved', first)
    second = await a.request('save_image', {'index': 0, 'path': folder})
    check(second['status'] == 'success' and second['data']['path'] != first['data']['path'] and
          all(os.path.isfile(answer['data']['path']) for answer in (first, second)),
          'a second still does not overwrite the first', second)
    missing = await a.request('save_image', {'index': 0, 'path': folder + '/missing'})
    check(missing['error_message'] == "can't save image", 'a missing folder is an error', missing)
    print('still:', first['data']['path'], flush=True)

    created = await a.request('edit_preset', {'index': 1, 'name': 'Second {brace}', 'type': 'free_pip'})
    check(created['status'] == 'success', 'a preset is created', created)
    state = await a.request('get_preset_state', {'index': 1})
    check(state['status'] == 'success' and state['data']['name'] == 'Second {brace}', 'it has its name', state)

    # Four clients at once, each with requests in flight: every answer reaches the client that asked, with its
    # token and its own arguments.
    clients = [a] + [await connect(port) for _ in range(3)]
    for client in clients[1:]:
        await client.handshake(phrase)

    async def ask(client, n):
        for round_ in range(20):
            index = (n + round_) % 2
            await client.send({'command': 'get_preset_state', 'session_token': client.token, 'data': {'index': index}})
            answer = await client.answer('get_preset_state')
            if answer['session_token'] != client.token or answer['data']['index'] != index:
                raise AssertionError('client %d got %r' % (n, answer))
    await asyncio.gather(*(ask(client, n) for n, client in enumerate(clients)))
    check(True, 'four interleaved clients get only their own answers')
    for client in clients[1:]:
        await client.__aexit__()
    a.notifications.clear()

    await a.send(b'\x00\x01binary')
    silent = await a.receive(1.0)
    check(silent is None or silent.get('command') == 'notification', 'a binary frame gets no answer', silent)
    a.notifications.clear()

    both = json.dumps({'command': 'get_current_resolution', 'session_token': a.token}) + ' ' + \
        json.dumps({'command': 'get_video_resolutions', 'session_token': a.token})
    await a.send(both)
    one = await a.answer('get_current_resolution')
    two = await a.answer('get_video_resolutions')
    check(one['status'] == 'success' and two['status'] == 'success', 'two roots of one message are answered in order',
          [one, two])

    bye = await a.request('exit_application')
    check(bye == {'command': 'exit_application', 'session_token': a.token, 'status': 'success'},
          'the program is asked to quit', bye)
    await asyncio.wait_for(a.socket.wait_closed(), 20)
    check(a.socket.close_code == 1000, 'the server closes its clients as it goes', a.socket.close_code)


def main():
    port, phrase, folder = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    try:
        asyncio.run(asyncio.wait_for(scenario(port, phrase, folder), 50))
    except (AssertionError, asyncio.TimeoutError, OSError) as error:
        print('failed:', error or type(error).__name__, flush=True)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
