#!/usr/bin/env python3
"""Counts the members a class declares in its header: functions (constructors, signals,
slots and inline functions included) and fields (static constants included). Nested types,
enums, friends, using-declarations and Qt's macros are not members here.

    python3 tools/count_members.py src/workflow/TrelMainWidget.h TrelMainWidget
    git show REV:src/workflow/TrelMainWidget.h > /tmp/old.h
    python3 tools/count_members.py /tmp/old.h TrelMainWidget

Prints "functions N fields M lines L"; with --list, every declaration and its kind first.
"""
import re
import sys

QT_MACRO = re.compile(r'^(Q_OBJECT|Q_GADGET|Q_ENUM\([^)]*\)|Q_MOC_INCLUDE\([^)]*\)|'
                      r'Q_DISABLE_COPY(_MOVE)?\([^)]*\)|Q_PROPERTY\([^)]*\))\s*')
ACCESS = re.compile(r'^((public|protected|private)\s*(slots|Q_SLOTS)?|signals|Q_SIGNALS)\s*:\s*')


def without_comments_and_strings(text):
    text = re.sub(r'//[^\n]*', '', text)
    text = re.sub(r'/\*.*?\*/', '', text, flags=re.S)
    return re.sub(r'"(\\.|[^"\\])*"', '""', text)


def class_body(text, name):
    match = re.search(r'\b(class|struct)\s+' + re.escape(name) + r'\b[^;{]*\{', text)
    if not match:
        sys.exit(f'no class {name}')
    start = i = match.end()
    depth = 1
    while depth:
        depth += {'{': 1, '}': -1}.get(text[i], 0)
        i += 1
    return text[start:i - 1]


def declarations(body):
    """The statements at the class's own level; an inline function ends at its body's
    closing brace, anything else (a nested type, a brace initialiser) at its ';'."""
    found, current, depth = [], '', 0
    for c in body:
        current += c
        if c == '{':
            depth += 1
        elif c == '}':
            depth -= 1
            if depth == 0:
                head = current.strip()
                is_type = re.match(r'(enum|struct|class|union)\b', strip_prefix(head))
                if not is_type and re.search(r'\)[\w\s]*(->[^{]*)?\{', head):
                    found.append(head)
                    current = ''
        elif c == ';' and depth == 0:
            found.append(current.strip())
            current = ''
    return found


def strip_prefix(decl):
    decl = decl.strip()
    while True:
        shorter = QT_MACRO.sub('', ACCESS.sub('', decl))
        if shorter == decl:
            return decl
        decl = shorter


def kind(decl):
    decl = strip_prefix(decl)
    if not decl or decl == ';':
        return None
    if re.match(r'(enum|using|typedef|friend|static_assert|struct|class|union)\b', decl):
        return None
    head = re.split(r'=|\{', decl, maxsplit=1)[0]
    return 'function' if '(' in head else 'field'


def main(argv):
    listing = '--list' in argv
    args = [a for a in argv if a != '--list']
    if len(args) != 2:
        sys.exit(__doc__)
    path, name = args
    raw = open(path, encoding='utf-8').read()
    counts = {'function': 0, 'field': 0}
    for decl in declarations(class_body(without_comments_and_strings(raw), name)):
        what = kind(decl)
        if what:
            counts[what] += 1
            if listing:
                print(what, ' '.join(strip_prefix(decl).split())[:100])
    print(f"functions {counts['function']} fields {counts['field']} lines {raw.count(chr(10))}")


if __name__ == '__main__':
    main(sys.argv[1:])
