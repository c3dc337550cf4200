# fish completion for zorvik-updater

# Whether an option may be offered after the words typed: each option once;
# one of --list, --update, --version and --help; --json only with --list,
# --force and --allow-older only with --update.
function __zorvik_updater_offers -a option
    set -l words (commandline -opc)
    set -e words[1]
    # The device after --update, whatever else is there.
    test "$option" = update -a "$words[-1]" = --update; and return 0
    set -l command
    set -l seen
    for word in $words
        switch $word
            case --list
                set command list
            case --update '--update=*'
                set command update
            case -V --version -h --help
                set command other
            case --json --force --allow-older
                set -a seen $word
            case -v --verbose
                set -a seen verbose
        end
    end
    switch $option
        case list
            test -z "$command"; and not contains -- --force $seen; and not contains -- --allow-older $seen
        case update
            test -z "$command"; and not contains -- --json $seen
        case other
            test -z "$command"; and test -z "$seen" -o "$seen" = verbose
        case json
            contains -- "$command" '' list; and test -z "$seen" -o "$seen" = verbose
        case force allow-older
            contains -- "$command" '' update; and not contains -- --json $seen
            and not contains -- --$option $seen
        case verbose
            not contains -- verbose $seen
    end
end

complete -c zorvik-updater -f
complete -c zorvik-updater -l list -n '__zorvik_updater_offers list' -d 'List the connected mice and dongles'
complete -c zorvik-updater -l json -n '__zorvik_updater_offers json' -d 'With --list: the same as a JSON array'
complete -c zorvik-updater -l update -x -a 'mouse dongle' -n '__zorvik_updater_offers update' -d 'Update the firmware of a device'
complete -c zorvik-updater -l force -n '__zorvik_updater_offers force' -d 'With --update: write the version the device runs'
complete -c zorvik-updater -l allow-older -n '__zorvik_updater_offers allow-older' -d 'With --update: write over a newer version'
complete -c zorvik-updater -s v -l verbose -n '__zorvik_updater_offers verbose' -d 'Print debug output on stderr'
complete -c zorvik-updater -s V -l version -n '__zorvik_updater_offers other' -d "Print the updater's version"
complete -c zorvik-updater -s h -l help -n '__zorvik_updater_offers other' -d 'Print the help'
