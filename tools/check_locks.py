#!/usr/bin/env python3
"""Checks that the lock table of docs/threads.md names every lock the program holds.

Every mutex declared in src/ (a member, a namespace-scope or static variable, a function
returning one, or a local shared by the threads of one call) must have a row in the table
under "## Threads and locks", whose first cell names it as `Class::member`, `function()`,
`variable` or `Function`'s lock. Run by ctest as "locks"; exits 1 and lists each lock
without a row, and each row whose lock no longer exists.
"""

import argparse
import os
import re
import sys
import tempfile

MUTEX_TYPES = r'(?:QMutex|QBasicMutex|QRecursiveMutex|QReadWriteLock|std::mutex|std::recursive_mutex|' \
              r'std::timed_mutex|std::shared_mutex|std::shared_timed_mutex)'
# "QMutex m_lock;", "mutable std::mutex m;", "static QMutex lock;", "QMutex &cacheLock()"
DECLARATION = re.compile(r'(?:^|[;{}\s])(?:mutable\s+|static\s+|inline\s+)*' + MUTEX_TYPES
                         + r'\s*(&?)\s*([A-Za-z_]\w*)\s*(\(\s*\))?\s*[;{=(]')
SCOPE = re.compile(r'\b(class|struct|namespace)\s+([A-Za-z_][\w:]*)?[^;{}()]*\{|\{|\}')
FUNCTION = re.compile(r'([A-Za-z_][\w:]*)\s*\([^;{}]*\)\s*(?:const\s*)?(?:noexcept\s*)?\{$')


def strip(text):
    """Comments and string literals blanked, line breaks kept."""
    out = re.sub(r'//[^\n]*', '', text)
    out = re.sub(r'/\*.*?\*/', lambda m: re.sub(r'[^\n]', ' ', m.group(0)), out, flags=re.S)
    return re.sub(r'"(?:\\.|[^"\\\n])*"', '""', out)


def locks_in(text):
    """(name, line) of each mutex declared in a source: Class::member for members,
    function() for accessors, Function's lock for locals of a function, the bare name else."""
    text = strip(text)
    found = []
    scopes = []  # (kind, name)
    position = 0
    events = [(m.start(), m) for m in SCOPE.finditer(text)]
    declarations = [(m.start(), m) for m in DECLARATION.finditer(text)]
    items = sorted(events + declarations, key=lambda item: item[0])
    for start, match in items:
        if match.re is SCOPE:
            token = match.group(0)
            if token == '}':
                if scopes:
                    scopes.pop()
            elif match.group(1) in ('class', 'struct'):
                scopes.append(('class', match.group(2) or ''))
            elif match.group(1) == 'namespace':
                scopes.append(('namespace', match.group(2) or ''))
            else:
                head = text[max(0, start - 300):start + 1].replace('\n', ' ')
                function = FUNCTION.search(head)
                scopes.append(('block', function.group(1) if function else ''))
            continue
        reference, name, call = match.group(1), match.group(2), match.group(3)
        line = text.count('\n', 0, start) + 1
        if call is not None and reference:
            found.append((name + '()', line))
            continue
        blocks = [s for s in scopes if s[0] == 'block']
        classes = [s[1] for s in scopes if s[0] == 'class']
        if blocks:
            outer = blocks[0][1]
            # A static inside an accessor is that accessor's lock.
            functions = [b[1] for b in blocks if b[1]]
            owner = functions[0] if functions else ''
            prefix = '::'.join(s[1] for s in scopes[:scopes.index(blocks[0])]
                               if s[0] != 'block' and s[1])
            if 'static' in match.group(0):
                found.append((owner.split('::')[-1] + '()', line))
                continue
            if prefix and '::' not in owner:
                owner = prefix + '::' + owner
            found.append(("%s's lock" % owner, line))
        elif classes:
            found.append(('::'.join(c for c in classes if c) + '::' + name, line))
        else:
            found.append((name, line))
    return found


def table_rows(readme):
    """First cells of the table headed "| lock |" in the threads section, or None."""
    text = open(readme, encoding='utf-8').read()
    section = text.split('## Threads and locks', 1)
    if len(section) < 2:
        return None
    lines = section[1].split('\n## ', 1)[0].splitlines()
    header = [k for k, line in enumerate(lines) if re.match(r'\|\s*lock\s*\|', line)]
    if not header:
        return None
    rows = []
    for line in lines[header[0] + 2:]:
        if not line.startswith('|'):
            break
        rows.append(line.strip().strip('|').split('|')[0].strip())
    return rows


def named(rows, lock):
    for row in rows:
        names = re.findall(r'`([^`]+)`', row)
        text = row.replace('`', '')
        if lock in names or lock == text:
            return True
        if lock.endswith("'s lock") and text == lock:
            return True
        # A static accessor's lock may be written with its class: `Class::function()`.
        if any(n.endswith('::' + lock) for n in names):
            return True
    return False


def check(root, readme):
    rows = table_rows(readme)
    if rows is None:
        return ['%s has no lock table ("| lock |") under "## Threads and locks"' % readme]
    failures = []
    seen = set()
    for folder, _, files in os.walk(os.path.join(root, 'src')):
        for file in sorted(files):
            if not file.endswith(('.h', '.cpp', '.hpp')):
                continue
            path = os.path.join(folder, file)
            for lock, line in locks_in(open(path, encoding='utf-8', errors='replace').read()):
                seen.add(lock)
                if not named(rows, lock):
                    failures.append('%s:%d: the lock %s has no row in the lock table of docs/threads.md'
                                    % (os.path.relpath(path, root), line, lock))
    for row in rows:
        if not any(named([row], lock) for lock in seen):
            failures.append('docs/threads.md: the lock table names %s, which no source declares' % row)
    return failures


def self_test():
    sample = '''
class A : public QObject
{
    mutable QMutex m_lock; // guards x
    struct Inner { std::mutex mutex; };
};
QMutex &cacheLock()
{
    static QMutex lock;
    return lock;
}
QMutex s_versionLock;
void Pool::forEach(int n)
{
    std::mutex lock;
}
namespace Par {
void run()
{
    std::mutex m;
}
}
'''
    expected = ['A::m_lock', 'A::Inner::mutex', 'cacheLock()', 'cacheLock()', 's_versionLock',
                "Pool::forEach's lock", "Par::run's lock"]
    got = [name for name, _ in locks_in(sample)]
    failures = []
    if got != expected:
        failures.append('locks_in: %s, expected %s' % (got, expected))
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, 'src', 'a'))
        with open(os.path.join(root, 'src', 'a', 'A.h'), 'w') as f:
            f.write('class A\n{\n    QMutex m_lock;\n    QMutex m_other;\n};\n')
        readme = os.path.join(root, 'README.md')
        with open(readme, 'w') as f:
            f.write('## Threads and locks\n\n| lock | where | guards |\n|---|---|---|\n'
                    '| `A::m_lock` | a | x |\n| `B::m_gone` | b | y |\n')
        result = check(root, readme)
        if not any('A::m_other' in r for r in result) or not any('B::m_gone' in r for r in result) \
                or any('A::m_lock' in r for r in result):
            failures.append('check: %s' % result)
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
    failures = check(args.source, os.path.join(args.source, 'docs', 'threads.md'))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
