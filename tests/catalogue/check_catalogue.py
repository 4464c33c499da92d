#!/usr/bin/env python3
"""Checks the catalogue files of an installation against the program sources.

Usage: check_catalogue.py CATALOGUE_DIR SOURCE_DIR

Prints one line per problem and exits with 1 when there is any:
- a catalogue file that is not Shift_JIS (cp932), has a line the record reader would not take
  as one key and one whole value, or holds a key twice;
- a "message" entry that is not a kind letter, a comma and a text, or whose text would not be
  a safe printf format (at most one "%s", no other "%");
- a status code defined in the sources without a "message" entry;
- a catalogue key looked up in the sources that no catalogue file holds.
"""
import pathlib
import re
import sys

CATALOGUE_FILES = ("message", "com", "version", "qvocdb")

# The record reader takes lines of up to 2047 bytes including the line feed.
MAX_LINE_BYTES = 2046

# Status constants: negative failures, and the positive codes that ask for a confirmation.
STATUS_CONSTANT = re.compile(r"\bconstexpr\s+(?:std::)?int(?:32_t)?\s+k\w+\s*=\s*(-?\d+)\s*;")
CONFIRMATION_CODES = range(20000, 30000)

# Catalogue lookups whose first argument is the key as a string literal.
KEY_LOOKUP = re.compile(
    r"\b(?:GetText|FormatDate|FormatDateTime|FormatNow|FormatText|FormatNumber|FormatWeekday)"
    r'\s*\(\s*"((?:[^"\\]|\\.)*)"')

MESSAGE_ENTRY = re.compile(r"[A-Za-z],\S.*")


def parse_record_file(name, data):
    """Returns (entries, problems): the key-value pairs of one catalogue file in file order."""
    problems = []
    try:
        text = data.decode("cp932")
    except UnicodeDecodeError as err:
        line = data[:err.start].count(b"\n") + 1
        return [], [f"{name}:{line}: byte {data[err.start]:#04x} is not cp932"]
    if data and not data.endswith(b"\n"):
        problems.append(f"{name}: the last line has no line feed")
    entries = []
    seen = set()
    for number, line in enumerate(text.split("\n")[:-1] if text else [], start=1):
        where = f"{name}:{number}"
        if len(line.encode("cp932")) > MAX_LINE_BYTES:
            problems.append(f"{where}: longer than {MAX_LINE_BYTES} bytes")
        if "\r" in line:
            problems.append(f"{where}: carriage return")
        if not line or line.startswith("#"):
            continue
        if line.startswith("\t"):
            problems.append(f"{where}: a line starting with a tab continues the previous value")
            continue
        if "=" not in line:
            problems.append(f"{where}: no '='")
            continue
        key, value = line.split("=", 1)
        if re.search(r"[ \t]#", key):
            problems.append(f"{where}: ' #' before '=' makes the line a comment")
        if "\t#" in value:
            problems.append(f"{where}: '#' after a tab cuts the value")
        if key != key.rstrip(" \t") or value != value.rstrip(" \t"):
            problems.append(f"{where}: trailing blanks are dropped by the reader")
        key = key.rstrip(" \t")
        if not key:
            problems.append(f"{where}: empty key")
        elif key in seen:
            problems.append(f"{where}: duplicate key {key}")
        seen.add(key)
        entries.append((key, value))
    return entries, problems


def check_messages(entries):
    """Returns the problems of the "message" entries."""
    problems = []
    for key, value in entries:
        if not re.fullmatch(r"-?\d+", key):
            problems.append(f"message: key {key} is not a status code")
        if not MESSAGE_ENTRY.fullmatch(value):
            problems.append(f"message: {key} is not 'kind letter,text'")
        if value.count("%s") > 1 or "%" in value.replace("%s", ""):
            problems.append(f"message: {key} may hold one '%s' and no other '%'")
    return problems


# qvoctl answers on the command line in its own words; its statuses never reach a page.
COMMAND_LINE_FOLDERS = {"tools"}


def source_files(source_dir):
    root = pathlib.Path(source_dir)
    for path in sorted(root.rglob("*")):
        if path.relative_to(root).parts[0] in COMMAND_LINE_FOLDERS:
            continue
        if path.suffix in (".h", ".cc") and path.is_file():
            yield path, path.read_text(encoding="utf-8", errors="replace")


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def status_codes(source_dir):
    """Yields (code, where) for each status constant defined in the sources."""
    for path, text in source_files(source_dir):
        for match in STATUS_CONSTANT.finditer(text):
            code = int(match.group(1))
            if code < 0 or code in CONFIRMATION_CODES:
                yield code, f"{path}:{line_of(text, match.start())}"


def catalogue_keys(source_dir):
    """Yields (key, where) for each catalogue lookup with a literal key in the sources."""
    for path, text in source_files(source_dir):
        for match in KEY_LOOKUP.finditer(text):
            yield match.group(1), f"{path}:{line_of(text, match.start())}"


def check(catalogue_dir, source_dir):
    problems = []
    catalogue = {}
    for name in CATALOGUE_FILES:
        path = pathlib.Path(catalogue_dir) / name
        if not path.is_file():
            problems.append(f"{name}: missing")
            continue
        entries, found = parse_record_file(name, path.read_bytes())
        problems += found
        catalogue[name] = dict(entries)
    problems += check_messages(catalogue.get("message", {}).items())
    messages = catalogue.get("message", {})
    for code, where in status_codes(source_dir):
        if str(code) not in messages:
            problems.append(f"{where}: status {code} has no entry in message")
    for key, where in catalogue_keys(source_dir):
        if not any(key in entries for entries in catalogue.values()):
            problems.append(f"{where}: key {key} is in no catalogue file")
    return problems


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    problems = check(argv[1], argv[2])
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
