#!/usr/bin/env python3
"""The program's own code reports a failure through TrelOutcome / TrelResult<T>, not through a
`QString *` out-parameter beside a bool. The declarations listed in KNOWN mirror a Qt signature
or carry a payload rather than a failure; any other header of src/ that declares such a
parameter fails."""

import argparse
import os
import re
import sys
import tempfile

# A parameter of type QString * whose name says it carries a failure's text.
OUT_PARAM = re.compile(r'QString\s*\*\s*(\w*(?:error|Error|message|Message|reason|Reason|why))\b')

# file -> the parameter names it may still declare, each as often as listed.
KNOWN = {
    # Mirrors QDomDocument::setContent, whose callers it replaces.
    'src/printer/TrelXmlDocument.h': ['message'],
    # The message is the peer's payload, not a failure.
    'src/shell/QtLocalPeer.h': ['message'],
}


def find(root):
    """(relative path, line, name) of every such parameter in src/'s headers."""
    found = []
    base = os.path.join(root, 'src')
    for dirpath, _, files in os.walk(base):
        for name in sorted(files):
            if not name.endswith(('.h', '.hpp')):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, root).replace(os.sep, '/')
            with open(path, encoding='utf-8', errors='replace') as handle:
                for number, line in enumerate(handle, 1):
                    code = line.split('//', 1)[0]
                    for match in OUT_PARAM.finditer(code):
                        found.append((rel, number, match.group(1)))
    return found


def check(root, known):
    left = {path: list(names) for path, names in known.items()}
    errors = []
    for rel, number, name in find(root):
        allowed = left.get(rel, [])
        if name in allowed:
            allowed.remove(name)
            continue
        errors.append(f'{rel}:{number}: QString *{name}: report the failure as a TrelOutcome '
                      'or TrelResult<T> instead')
    return errors


def self_test():
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, 'src', 'lib'))
        with open(os.path.join(root, 'src', 'lib', 'A.h'), 'w', encoding='utf-8') as handle:
            handle.write('bool load(const QString &path, QString *error = nullptr);\n'
                         '// bool old(QString *error);\n'
                         'void copy(QString *target);\n')
        known_ok = check(root, {'src/lib/A.h': ['error']})
        fresh = check(root, {})
    failures = []
    if known_ok:
        failures.append(f'a known parameter was reported: {known_ok}')
    if len(fresh) != 1:
        failures.append(f'expected one new parameter, got: {fresh}')
    for failure in failures:
        print('self-test:', failure)
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--source')
    parser.add_argument('--self-test', action='store_true')
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    errors = check(args.source, KNOWN)
    for error in errors:
        print(error)
    if errors:
        print(f'{len(errors)} new QString * failure parameter(s) in src/')
        return 1
    print('No new QString * failure parameters')
    return 0


if __name__ == '__main__':
    sys.exit(main())
