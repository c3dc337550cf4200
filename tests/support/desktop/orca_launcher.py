#!/usr/bin/python3
# Starts Orca in a test's own desktop session, as /usr/bin/orca --debug-file
# does, with three differences:
# - no search for other Orcas: /usr/bin/orca refuses to start while any Orca
#   of the same user runs anywhere on the machine (a developer's own, or
#   another test's), and its --replace ends them; this one meets only its
#   session's buses and display;
# - the process keeps its own name, so neither a user's `orca --replace` nor
#   their Orca's own check ever counts it;
# - the debug log is written a line at a time: read at any moment, or after
#   the process was killed, it holds everything Orca has said.
#   orca_launcher.py <debug log>
import sys

from orca import debug

debug.debugLevel = debug.LEVEL_INFO
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1)
del sys.argv[1:]

from orca import orca  # noqa: E402

manager = orca.getSettingsManager()
manager.activate(None, {})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
