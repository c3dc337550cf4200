# fish completion for zorvik-updater

complete -c zorvik-updater -f
complete -c zorvik-updater -l list -d 'List the connected mice and dongles'
complete -c zorvik-updater -l json -d 'With --list: the same as a JSON array'
complete -c zorvik-updater -l update -x -a 'mouse dongle' -d 'Update the firmware of a device'
complete -c zorvik-updater -l force -d 'With --update: write the version the device runs'
complete -c zorvik-updater -l allow-older -d 'With --update: write over a newer version'
complete -c zorvik-updater -s v -l verbose -d 'Print debug output on stderr'
complete -c zorvik-updater -s V -l version -d "Print the updater's version"
complete -c zorvik-updater -s h -l help -d 'Print the help'
