#!/usr/bin/env python3
"""Compares the problems ini-lint finds in a dialect with what the format's own reader rejects.

usage: compare-readers.py INI_LINT DIALECT

Reads this machine's own files of the dialect (a fixed sample of SAMPLE where there are more) and mutations of
the first MUTATED of them (a line without '=', a repeated key, a repeated group, a broken header, a ';'
line, an entry before the first group), runs the reader and ini-lint on each, and fails when the lines ini-lint marks are not the lines
the reader rejects. Exits 77 (skipped) when the reader is not installed or cannot run here.
"""

import configparser
import glob
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
# systemd-analyze takes a fraction of a second a file: a sample keeps the test within seconds.
SAMPLE = 15
MUTATED = 3


def lint_lines(ini_lint, dialect, path):
    """The 1-based lines ini-lint marks, and its messages by line."""
    result = subprocess.run([ini_lint, "--dialect", dialect, path], capture_output=True)
    if result.returncode not in (0, 1):
        raise RuntimeError(f"ini-lint failed on {path}: {result.stderr!r}")
    messages = {}
    for row in result.stdout.decode("utf-8", "surrogateescape").splitlines():
        line, _, message = row.partition(": ")
        messages[int(line)] = message
    return messages


# Each reader gives the lines it rejects and the last line it read (None: all of them), for the readers that
# stop at their first fatal mistake.

SYSTEMD_SYNTAX = re.compile(r"^(?P<file>.*):(?P<line>\d+): (Missing '='|Missing key name before '='|"
                            r"Assignment outside of section|Invalid section header)")


def systemd_reader(path):
    result = subprocess.run(["systemd-analyze", "verify", "--man=no", "--recursive-errors=no", path], capture_output=True,
                            env=dict(os.environ, SYSTEMD_LOG_COLOR="0"))
    lines = set()
    last = None
    for row in result.stderr.decode("utf-8", "surrogateescape").splitlines():
        match = SYSTEMD_SYNTAX.match(row)
        if match and os.path.basename(match.group("file")) == os.path.basename(path):
            lines.add(int(match.group("line")))
            if "Invalid section header" in row:
                last = int(match.group("line"))
    return lines, last


DESKTOP_SYNTAX = ("file contains line ", "file contains entry ", "file contains multiple keys ",
                  "file contains multiple groups ", "line \"")


def desktop_messages(path):
    result = subprocess.run(["desktop-file-validate", "--no-hints", path], capture_output=True)
    messages = set()
    for row in result.stdout.decode("utf-8", "surrogateescape").splitlines():
        _, _, message = row.partition(": error: ")
        if message.startswith(DESKTOP_SYNTAX) or "key names must contain only" in message or \
                "group names may contain all ASCII" in message:
            messages.add(message)
    return messages


def git_reader(path):
    result = subprocess.run(["git", "config", "-f", path, "--list"], capture_output=True,
                            env=dict(os.environ, GIT_CONFIG_NOSYSTEM="1", HOME="/nonexistent"))
    match = re.search(rb"bad config line (\d+)", result.stderr)
    if match:
        line = int(match.group(1))
        return {line}, line
    return set(), None


class RecordingParser(configparser.ConfigParser):
    def __init__(self):
        super().__init__(strict=True, interpolation=None)
        self.bad_lines = set()

    def _handle_error(self, exc, fpname, lineno, line):
        self.bad_lines.add(lineno)
        return super()._handle_error(exc, fpname, lineno, line)


def python_reader(path):
    parser = RecordingParser()
    with open(path, encoding="utf-8", errors="surrogateescape", newline=None) as file:
        try:
            parser.read_file(file)
        except (configparser.DuplicateSectionError, configparser.DuplicateOptionError) as error:
            return parser.bad_lines | {error.lineno}, error.lineno
        except configparser.MissingSectionHeaderError as error:
            return parser.bad_lines | {error.lineno}, error.lineno
        except configparser.ParsingError:
            pass
    return parser.bad_lines, None


def files_of(patterns):
    found = []
    for pattern in patterns:
        found += [path for path in sorted(glob.glob(pattern, recursive=True)) if os.path.isfile(path) and
                  not os.path.islink(path) and os.path.getsize(path) < 1 << 20]
    random.Random(7).shuffle(found)
    return found[:SAMPLE]


def mutations(text):
    """Named mutations of a file's text, each one mistake a user makes."""
    lines = text.split("\n")
    keys = [index for index, line in enumerate(lines) if "=" in line and not line.lstrip().startswith(("#", ";", "["))]
    headers = [index for index, line in enumerate(lines) if line.startswith("[") and line.rstrip().endswith("]")]
    rng = random.Random(len(text))
    made = {}
    if keys:
        at = rng.choice(keys)
        made["line without ="] = lines[:at + 1] + ["this line has no equals sign"] + lines[at + 1:]
        made["repeated key"] = lines[:at + 1] + [lines[at]] + lines[at + 1:]
        made["; line"] = lines[:at + 1] + ["; a comment?"] + lines[at + 1:]
        made["key with a bad name"] = lines[:at + 1] + ["Bad_Key Name=1"] + lines[at + 1:]
    if headers:
        first = headers[0]
        made["repeated group"] = lines + [lines[first], "Xx-Key=1"]
        made["broken header"] = lines[:first] + [lines[first].rstrip()[:-1]] + lines[first + 1:]
        made["entry before the first group"] = lines[:first] + ["Name=early"] + lines[first:]
    return {name: "\n".join(mutated) for name, mutated in made.items()}


DIALECTS = {
    # dialect: (reader, patterns, whether it has the reader's own messages instead of lines)
    "systemd": (systemd_reader, ["/lib/systemd/system/*.service", "/lib/systemd/system/*.socket",
                                 "/lib/systemd/system/*.timer", "/lib/systemd/system/*.target"], "systemd-analyze"),
    "desktopentry": (None, ["/usr/share/applications/*.desktop", "/usr/share/xsessions/*.desktop",
                            "/etc/xdg/autostart/*.desktop"], "desktop-file-validate"),
    "gitconfig": (git_reader, ["/etc/gitconfig", os.path.expanduser("~/.gitconfig"),
                               "/work/*/.git/config", "/usr/share/git-core/templates/config"], "git"),
    "pythonconfig": (python_reader, ["/usr/lib/python3*/**/setup.cfg", "/usr/lib/python3/dist-packages/**/*.cfg",
                                     "/etc/pip.conf", "/usr/share/doc/**/setup.cfg"], None),
}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in DIALECTS:
        sys.exit(f"usage: {sys.argv[0]} INI_LINT {'|'.join(DIALECTS)}")
    ini_lint, dialect = sys.argv[1], sys.argv[2]
    reader, patterns, program = DIALECTS[dialect]
    if program and shutil.which(program) is None:
        print(f"{program} is not installed: nothing to compare with")
        return SKIP
    sources = files_of(patterns)
    if not sources:
        print(f"no {dialect} files on this machine: nothing to compare with")
        return SKIP
    failures = []
    compared = 0
    rejected = 0
    with tempfile.TemporaryDirectory() as folder:
        cases = []
        for number, source in enumerate(sources):
            with open(source, encoding="utf-8", errors="surrogateescape", newline="") as file:
                text = file.read()
            cases.append((source, text))
            if number < MUTATED:
                cases += [(f"{source} ({name})", mutated) for name, mutated in mutations(text).items()]
        for index, (name, text) in enumerate(cases):
            # The reader sees a file of the source's own name, which the unit reader needs.
            own = os.path.basename(name.split(" (")[0])
            case_folder = os.path.join(folder, str(index))
            os.mkdir(case_folder)
            path = os.path.join(case_folder, own)
            with open(path, "w", encoding="utf-8", errors="surrogateescape", newline="") as file:
                file.write(text)
            ours = lint_lines(ini_lint, dialect, path)
            compared += 1
            if reader is None:
                theirs = desktop_messages(path)
                rejected += bool(theirs)
                mine = set(ours.values())
                if mine != theirs:
                    failures.append(f"{name}: ini-lint {sorted(mine)}, reader {sorted(theirs)}")
                continue
            theirs, last = reader(path)
            rejected += bool(theirs)
            mine = {line for line in ours if last is None or line <= last}
            if last is not None and dialect == "gitconfig":
                # git stops at its first bad line: the first line marked is that one. A header whose subsection's
                # quote closes but whose ']' is missing is reported once git has read the break after it, under
                # the next line's number.
                mine = {min(ours)} if ours else set()
                lines = text.split("\n")
                if mine and last == min(ours) + 1 and lines[min(ours) - 1].strip().startswith("[") and \
                        lines[min(ours) - 1].rstrip().endswith('"'):
                    mine = {last}
            if mine != theirs:
                failures.append(f"{name}: ini-lint marks {sorted(mine)} {[ours.get(l) for l in sorted(mine)]}, "
                                f"the reader rejects {sorted(theirs)}")
    print(f"{compared} files compared with the {dialect} reader, {rejected} of them rejected by it")
    if rejected == 0:
        failures.append("the reader rejected none of the mutated files: the comparison compared nothing")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
