'''A desktop portal's Inhibit interface, for python3-dbusmock.

Inhibit() hands out a Request object whose Close() ends the inhibition; the
inhibition also ends when the caller's connection goes away, as with the real
portal. Inhibitions() lists every inhibition asked for, in order, with its
state: "held", "closed" (Close was called) or "dropped" (the caller left
first). With the parameter "hung" set, Inhibit() is recorded but never
answered.
'''

import dbus

from dbusmock import MOCK_IFACE

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.Inhibit'
SYSTEM_BUS = False

REQUEST_IFACE = 'org.freedesktop.portal.Request'


def load(mock, parameters):
    mock.hung = bool(parameters.get('hung', False))
    # [flags, reason, state]
    mock.inhibitions = []
    mock.watches = []
    mock.AddProperty(MAIN_IFACE, 'version', dbus.UInt32(3))


@dbus.service.method(MAIN_IFACE, in_signature='sua{sv}', out_signature='o',
                     sender_keyword='sender', async_callbacks=('reply', 'error'))
def Inhibit(self, _window, flags, options, sender=None, reply=None, error=None):
    # pylint: disable=unused-argument
    entry = [int(flags), str(options.get('reason', '')), 'held']
    if self.hung:
        entry[2] = 'unanswered'
        self.inhibitions.append(entry)
        return
    self.inhibitions.append(entry)
    path = f'{MAIN_OBJ}/request/{sender[1:].replace(".", "_")}/{len(self.inhibitions)}'

    def close(request):
        if entry[2] == 'held':
            entry[2] = 'closed'
        request.remove_from_connection()

    def owner_changed(owner):
        if not owner and entry[2] == 'held':
            entry[2] = 'dropped'

    self.AddObject(path, REQUEST_IFACE, {}, [('Close', '', '', close)])
    self.watches.append(self.connection.watch_name_owner(sender, owner_changed))
    reply(dbus.ObjectPath(path))


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='a(uss)')
def Inhibitions(self):
    return dbus.Array([dbus.Struct((dbus.UInt32(f), r, s)) for f, r, s in self.inhibitions],
                      signature='(uss)')
