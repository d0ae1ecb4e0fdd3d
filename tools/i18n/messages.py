#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The game's translatable texts, gathered into po/zorvane.pot.

Texts come from three places:
  - the code: string literals in zv::Tr("...") and zv::N_("...") calls;
  - the templates (assets/Resources/**/*.json): every Text component's
    "text", save those the code writes over at run time (a text that one of
    the code's "{}" patterns matches, such as "Level 1" for "Level {}", or one
    with fewer than two letters, such as "60s" or "25%");
  - the reminder notifications (assets/Resources/Notifications/*.json).

  tools/i18n/messages.py           writes po/zorvane.pot and merges it into
                                   each po/<language>.po (msgmerge)
  tools/i18n/messages.py --check   fails when po/zorvane.pot is not what the
                                   sources give, or a translation is missing,
                                   fuzzy, or drops a "{}" or a line break
"""
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CODE_DIRS = ["game", "engine"]
CALL = re.compile(r'\b(?:Tr|N_)\(\s*"((?:[^"\\]|\\.)*)"\s*\)')
ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "'": "'"}


def unescape(literal):
    return re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), m.group(1)), literal)


def escape(text):
    return text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t")


def add(messages, text, where):
    refs = messages.setdefault(text, [])
    if where not in refs:
        refs.append(where)


def from_code(messages):
    for top in CODE_DIRS:
        for folder, dirs, files in sorted(os.walk(os.path.join(ROOT, top))):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    source = f.read()
                for m in CALL.finditer(source):
                    add(messages, unescape(m.group(1)), os.path.relpath(path, ROOT))


def texts_in(node, out):
    if isinstance(node, dict):
        if node.get("type") == "Text" and isinstance(node.get("text"), str):
            out.append(node["text"])
        for value in node.values():
            texts_in(value, out)
    elif isinstance(node, list):
        for value in node:
            texts_in(value, out)


def from_assets(messages, patterns):
    resources = os.path.join(ROOT, "assets", "Resources")
    for folder, dirs, files in sorted(os.walk(resources)):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(".json"):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                doc = json.load(f)
            rel = os.path.relpath(path, ROOT)
            if os.path.basename(folder) == "Notifications":
                prop = doc.get("pushNotificationProperty", {})
                for text in prop.get("t", []) + prop.get("b", []):
                    add(messages, text, rel)
                continue
            found = []
            texts_in(doc, found)
            for text in found:
                if sum(c.isalpha() for c in text) < 2:
                    continue
                if any(p.fullmatch(text) for p in patterns):
                    continue
                add(messages, text, rel)


def po_string(text):
    lines = text.split("\n")
    if len(lines) == 1:
        return '"%s"' % escape(text)
    parts = ['""']
    for i, line in enumerate(lines):
        last = i == len(lines) - 1
        if last and line == "":
            break
        parts.append('"%s%s"' % (escape(line), "" if last else "\\n"))
    return "\n".join(parts)


def pot_text():
    messages = {}
    from_code(messages)
    patterns = [re.compile(".+".join(re.escape(p) for p in m.split("{}")), re.S) for m in messages if "{}" in m]
    from_assets(messages, patterns)
    out = [
        "# The texts of Zorvane, to translate into po/<language>.po.",
        "# Written by tools/i18n/messages.py from the code and the templates; do not edit.",
        "# SPDX-License-Identifier: MIT",
        'msgid ""',
        'msgstr ""',
        '"Project-Id-Version: zorvane\\n"',
        '"MIME-Version: 1.0\\n"',
        '"Content-Type: text/plain; charset=UTF-8\\n"',
        '"Content-Transfer-Encoding: 8bit\\n"',
        "",
    ]
    for text, refs in messages.items():
        out.append("#: " + " ".join(refs))
        if "{}" in text:
            out.append('#. Each "{}" is replaced by a number; keep them all.')
        out.append("msgid " + po_string(text))
        out.append('msgstr ""')
        out.append("")
    return "\n".join(out)


def read_po(path):
    """msgid -> (msgstr, fuzzy) of a .po file."""
    entries = {}
    with open(path, encoding="utf-8") as f:
        blocks = f.read().split("\n\n")
    for block in blocks:
        fuzzy = False
        key = None
        fields = {}
        for line in block.splitlines():
            if line.startswith("#,") and "fuzzy" in line:
                fuzzy = True
            elif line.startswith("#~"):
                fields = {}
                break
            elif line.startswith("msgid ") or line.startswith("msgstr "):
                key, rest = line.split(" ", 1)
                fields[key] = [rest]
            elif line.startswith('"') and key:
                fields[key].append(line)
        if "msgid" in fields:
            def decode(parts):
                return "".join(unescape(p.strip()[1:-1]) for p in parts)
            entries[decode(fields["msgid"])] = (decode(fields.get("msgstr", ['""'])), fuzzy)
    return entries


def check():
    pot_path = os.path.join(ROOT, "po", "zorvane.pot")
    with open(pot_path, encoding="utf-8") as f:
        if f.read() != pot_text():
            print("po/zorvane.pot is out of date: run tools/i18n/messages.py")
            return 1
    wanted = {k for k in read_po(pot_path) if k}
    failures = 0
    with open(os.path.join(ROOT, "po", "LINGUAS"), encoding="utf-8") as f:
        languages = f.read().split()
    for lang in languages:
        path = os.path.join(ROOT, "po", lang + ".po")
        po = read_po(path)
        have = {k for k in po if k}
        for text in sorted(wanted - have):
            print("%s.po: no entry for %r" % (lang, text))
            failures += 1
        for text in sorted(have - wanted):
            print("%s.po: %r is no longer a text of the game" % (lang, text))
            failures += 1
        for text in sorted(wanted & have):
            translation, fuzzy = po[text]
            if not translation or fuzzy:
                print("%s.po: %r is %s" % (lang, text, "fuzzy" if fuzzy else "untranslated"))
                failures += 1
            elif translation.count("{}") != text.count("{}") or translation.count("\n") != text.count("\n"):
                print("%s.po: %r -> %r changes the number of {} or line breaks" % (lang, text, translation))
                failures += 1
        result = subprocess.run(["msgfmt", "--check", "-o", os.devnull, path], capture_output=True, text=True)
        if result.returncode != 0:
            print("%s.po: msgfmt --check: %s" % (lang, result.stderr.strip()))
            failures += 1
    return 1 if failures else 0


def main():
    if sys.argv[1:] == ["--check"]:
        return check()
    if sys.argv[1:]:
        print(__doc__)
        return 2
    pot_path = os.path.join(ROOT, "po", "zorvane.pot")
    with open(pot_path, "w", encoding="utf-8") as f:
        f.write(pot_text())
    with open(os.path.join(ROOT, "po", "LINGUAS"), encoding="utf-8") as f:
        for lang in f.read().split():
            path = os.path.join(ROOT, "po", lang + ".po")
            if os.path.exists(path):
                subprocess.run(["msgmerge", "--quiet", "--update", "--no-fuzzy-matching", "--backup=none",
                                "--no-location", path, pot_path], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
