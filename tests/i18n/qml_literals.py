#!/usr/bin/env python3
"""Lists texts that a screen shows but that do not go through qsTr().

A text property (text, title, placeholderText, ToolTip.text, ...) bound to an expression that
holds a string literal with a letter outside qsTr()/qsTranslate() is a bare literal: the translation
would never reach it. Exits 1 and prints FILE:LINE: TEXT for each one.
    qml_literals.py QML_DIR...
"""
import pathlib
import re
import sys

PROPERTIES = r"(?:text|title|placeholderText|ToolTip\.text|label|description|subtitle|caption)"
BINDING = re.compile(r"(?:^\s*|[;{]\s*)" + PROPERTIES + r"\s*:\s*(.*)$")
TRANSLATED = re.compile(r"qsTr(?:anslate|IdNoOp|NoOp)?\s*\((?:\"(?:[^\"\\]|\\.)*\"\s*,\s*)?\"(?:[^\"\\]|\\.)*\"")
LITERAL = re.compile(r"\"((?:[^\"\\]|\\.)*)\"|'((?:[^'\\]|\\.)*)'")
# Property names that look like text but carry identifiers, not words.
EXEMPT_VALUE = re.compile(r"^[a-z][A-Za-z0-9]*$")


def bare_literals(line):
    m = BINDING.search(line)
    if not m:
        return []
    expr = m.group(1)
    # A comment ends the expression.
    expr = re.sub(r"\s//.*$", "", expr)
    expr = TRANSLATED.sub("", expr)
    found = []
    for lit in LITERAL.finditer(expr):
        value = lit.group(1) if lit.group(1) is not None else lit.group(2)
        # Escapes such as \u22ee stand for one character, not for letters.
        value = re.sub(r"\\u[0-9a-fA-F]{4}|\\.", "\u2022", value)
        if re.search(r"[^\W\d_]", value) and not EXEMPT_VALUE.match(value):
            found.append(value)
    return found


def main(dirs):
    bad = []
    for d in dirs:
        for path in sorted(pathlib.Path(d).glob("**/*.qml")):
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                for value in bare_literals(line):
                    bad.append(f"{path}:{number}: \"{value}\"")
    for b in bad:
        print(b)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
