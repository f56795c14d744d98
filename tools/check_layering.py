#!/usr/bin/env python3
"""Checks the order of the libraries (TREL_MODULES in the top CMakeLists.txt).

Every #include "<library>/..." in src/<library>/ and tests/<library>/ must name the
same library or one before it; every library links only itself, libraries before
it and outside packages; and no headless library links Qt6::Widgets, directly or
through another target. Run by ctest as "layering"; exits 1 and lists each breach.
"""

import argparse
import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.inl')


def module_of(parts, modules):
    """The library a path (split at '/', below src/ or tests/) belongs to, or None."""
    if len(parts) >= 2 and '/'.join(parts[:2]) in modules:
        return '/'.join(parts[:2])
    if parts and parts[0] in modules:
        return parts[0]
    return None


def included_module(include, file_dir, root, modules):
    if include.startswith('.'):
        # A relative include into another test folder: resolve it against the file.
        resolved = os.path.relpath(os.path.normpath(os.path.join(file_dir, include)), root)
        parts = resolved.split(os.sep)
        if len(parts) > 1 and parts[0] in ('src', 'tests'):
            return module_of(parts[1:-1], modules)
        return None
    parts = include.split('/')
    return module_of(parts[:-1], modules)


def check_includes(root, modules):
    rank = {m: i for i, m in enumerate(modules)}
    errors = []
    for top in ('src', 'tests'):
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for entry in sorted(os.listdir(base)):
            path = os.path.join(base, entry)
            if os.path.isdir(path) and top == 'tests' and entry in ('common', 'data', 'fuzz'):
                continue
            if os.path.isdir(path) and entry not in rank:
                errors.append(f'{top}/{entry}: folder of no library in TREL_MODULES')
        for dirpath, _, files in os.walk(base):
            rel = os.path.relpath(dirpath, base)
            parts = [] if rel == '.' else rel.split(os.sep)
            own = module_of(parts, modules)
            if own is None:
                continue
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                file_path = os.path.join(dirpath, name)
                with open(file_path, encoding='utf-8', errors='replace') as handle:
                    text = handle.read()
                for match in INCLUDE.finditer(text):
                    target = included_module(match.group(1), dirpath, root, modules)
                    if target is not None and rank[target] > rank[own]:
                        line = text.count('\n', 0, match.start()) + 1
                        shown = os.path.relpath(file_path, root)
                        errors.append(f'{shown}:{line}: {own} includes "{match.group(1)}" '
                                      f'of {target}, which comes after it')
    return errors


def check_links(links_file, headless, modules):
    rank = {m: i for i, m in enumerate(modules)}
    by_target = {'trel_' + m.replace('/', '_'): m for m in modules}
    by_target['TrelDental'] = 'app'
    errors = []
    with open(links_file, encoding='utf-8') as handle:
        for line in handle:
            line = line.strip()
            if not line:
                continue
            module, _, closure = line.partition(':')
            links = [link for link in closure.split(';') if link]
            for link in links:
                target = by_target.get(link)
                if target is not None and rank[target] > rank[module]:
                    errors.append(f'{module} links {link}, which comes after it')
            if module in headless and 'Qt6::Widgets' in links:
                errors.append(f'{module} is headless but links Qt6::Widgets')
    return errors


QT_INCLUDE_ROOT = '/usr/include/x86_64-linux-gnu/qt6'
ANGLE_INCLUDE = re.compile(r'^\s*#\s*include\s*<(?:(Qt\w+)/)?(Q\w+)>', re.MULTILINE)


def qt_header_modules(qt_root=QT_INCLUDE_ROOT):
    """Qt class header name -> CMake target of its module ("QTcpSocket" -> "Qt6::Network")."""
    modules = {}
    if not os.path.isdir(qt_root):
        return modules
    for folder in sorted(os.listdir(qt_root)):
        path = os.path.join(qt_root, folder)
        if not folder.startswith('Qt') or not os.path.isdir(path):
            continue
        target = 'Qt6::' + folder[2:]
        for name in os.listdir(path):
            if name.startswith('Q') and '.' not in name:
                modules.setdefault(name, target)
    return modules


def check_qt_modules(root, links_file, modules, header_modules):
    """A library links (directly, or through what the libraries below it link publicly) every Qt module whose
    headers its own sources include; without it the include compiles by accident of the
    shared Qt include path and the link fails only in a program that lacks the module."""
    closures = {}
    with open(links_file, encoding='utf-8') as handle:
        for line in handle:
            module, _, closure = line.strip().partition(':')
            if module:
                closures[module] = set(link for link in closure.split(';') if link)
    errors = []
    nested = [m for m in modules if '/' in m]
    for module in modules:
        if module not in closures:
            continue
        base = os.path.join(root, 'src', module)
        for dirpath, _, files in os.walk(base):
            rel = os.path.relpath(dirpath, os.path.join(root, 'src'))
            if any(rel == n or rel.startswith(n + os.sep) for n in nested if n != module):
                continue
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                file_path = os.path.join(dirpath, name)
                with open(file_path, encoding='utf-8', errors='replace') as handle:
                    text = handle.read()
                for match in ANGLE_INCLUDE.finditer(text):
                    folder, header = match.group(1), match.group(2)
                    target = 'Qt6::' + folder[2:] if folder else header_modules.get(header)
                    if target is None or target in closures[module]:
                        continue
                    line = text.count('\n', 0, match.start()) + 1
                    shown = os.path.relpath(file_path, root)
                    errors.append(f'{shown}:{line}: {module} includes <{match.group(0).split("<")[1]} '
                                  f'but does not link {target}')
    return errors


def self_test():
    """The check itself: an upward include and a headless Widgets link must fail."""
    modules = ['scenegraph', 'scene', 'render', 'support', 'widgets', 'support/ui']
    headless = set(modules[:4])
    with tempfile.TemporaryDirectory() as root:
        def write(rel, text):
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w', encoding='utf-8') as handle:
                handle.write(text)

        write('src/scene/A.h', '#include "scenegraph/N.h"\n#include "scene/B.h"\n')
        write('src/support/ui/P.cpp', '#include "widgets/W.h"\n#include "support/S.h"\n')
        write('tests/render/tst_r.cpp', '#include "../scene/Fake.h"\n#include "TrelTestMain.h"\n')
        clean = check_includes(root, modules)
        write('src/scene/Up.cpp', '#include "render/R.h"\n')
        write('src/support/Panel.cpp', '#include "support/ui/P.h"\n')
        write('tests/scene/tst_up.cpp', '#include "../render/Fixture.h"\n')
        upward = check_includes(root, modules)
        links = os.path.join(root, 'links.txt')
        write('links.txt', 'scene:trel_scenegraph;Qt6::Gui\nwidgets:trel_scene;Qt6::Widgets\n')
        clean_links = check_links(links, headless, modules)
        write('links.txt', 'scene:trel_render;Qt6::OpenGLWidgets;Qt6::Widgets\n')
        bad_links = check_links(links, headless, modules)
        write('src/scene/Net.cpp', '#include <QTcpSocket>\n#include <QtXml/QDomDocument>\n#include <QString>\n')
        write('links.txt', 'scene:trel_scenegraph;Qt6::Core;Qt6::Network\n')
        qt_headers = {'QTcpSocket': 'Qt6::Network', 'QString': 'Qt6::Core'}
        missing_qt = check_qt_modules(root, links, modules, qt_headers)
    failures = []
    if clean:
        failures.append(f'clean tree reported: {clean}')
    if len(upward) != 3:
        failures.append(f'expected 3 upward includes, got: {upward}')
    if clean_links:
        failures.append(f'clean links reported: {clean_links}')
    if len(bad_links) != 2:
        failures.append(f'expected 2 link breaches, got: {bad_links}')
    if len(missing_qt) != 1 or 'Qt6::Xml' not in missing_qt[0]:
        failures.append(f'expected the unlinked Qt Xml include alone, got: {missing_qt}')
    for failure in failures:
        print('self-test:', failure)
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--source')
    parser.add_argument('--headless', default='')
    parser.add_argument('--widgets', default='')
    parser.add_argument('--links')
    # What each library's sources may include: its links and what those hand on publicly.
    parser.add_argument('--usage')
    parser.add_argument('--self-test', action='store_true')
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    headless = [m for m in args.headless.split(',') if m]
    modules = headless + [m for m in args.widgets.split(',') if m]
    errors = check_includes(args.source, modules)
    if args.links:
        errors += check_links(args.links, set(headless), modules)
        errors += check_qt_modules(args.source, args.usage or args.links, modules,
                                   qt_header_modules())
    for error in errors:
        print(error)
    if errors:
        print(f'{len(errors)} breach(es) of the library order: ' + ' < '.join(modules))
        return 1
    print('Layering clean: ' + ' < '.join(modules))
    return 0


if __name__ == '__main__':
    sys.exit(main())
