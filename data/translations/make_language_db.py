#!/usr/bin/python3
"""Builds the translation database LANGUAGE.SQB from the text files.

    make_language_db.py SOURCE_FOLDER OUTPUT_FILE

languages.tsv names the languages (id, text file, name); each text file
holds "item id<TAB>text" lines. A language's texts may also be split over
the files of a folder beside it named after the text file without ".tsv"
plus ".d" (de.d/*.tsv beside de.tsv), one file per module. The build fails
when an item id lacks a text in one of the languages, or appears twice in
one.
"""
import os
import sqlite3
import sys


def unescape(text):
    out, i = [], 0
    while i < len(text):
        ch = text[i]
        if ch == "\\" and i + 1 < len(text):
            nxt = text[i + 1]
            out.append({"n": "\n", "t": "\t", "\\": "\\"}.get(nxt, "\\" + nxt))
            i += 2
        else:
            out.append(ch)
            i += 1
    return "".join(out)


def rows(path):
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) < 2 or not fields[0]:
                sys.exit(f"{path}:{number}: expected 'key<TAB>text'")
            yield number, fields


def read_texts(path):
    texts = {}
    parts = os.path.splitext(path)[0] + ".d"
    paths = [path]
    if os.path.isdir(parts):
        paths += [os.path.join(parts, n) for n in sorted(os.listdir(parts)) if n.endswith(".tsv")]
    for part in paths:
        for number, fields in rows(part):
            key, text = fields[0], "\t".join(fields[1:])
            if key in texts:
                sys.exit(f"{part}:{number}: {key} appears twice")
            texts[key] = unescape(text)
    return texts


def main():
    source, output = sys.argv[1], sys.argv[2]
    languages = [(f[0], f[1], f[2]) for _, f in rows(os.path.join(source, "languages.tsv"))]
    files = {name: read_texts(os.path.join(source, name)) for name in sorted({f for _, f, _ in languages})}
    keys = set().union(*files.values())
    for name, texts in files.items():
        missing = sorted(keys - texts.keys())
        if missing:
            sys.exit(f"{name} has no text for: {', '.join(missing)}")

    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    temporary = output + ".tmp"
    if os.path.exists(temporary):
        os.remove(temporary)
    db = sqlite3.connect(temporary)
    db.executescript(
        """
        CREATE TABLE languages (languageid VARCHAR(10), languagename VARCHAR(50));
        CREATE TABLE translations (itemid VARCHAR(50), languageid VARCHAR(10),
                                   translation TEXT, translationUTF8 TEXT);
        """
    )
    for language, name, title in languages:
        db.execute("INSERT INTO languages VALUES (?, ?)", (language, title))
        for key in sorted(files[name]):
            text = files[name][key]
            db.execute("INSERT INTO translations VALUES (?, ?, ?, ?)", (key, language, text, text))
    db.execute("CREATE INDEX IDX_TRANSLATIONS_ITEM ON translations (itemid, languageid)")
    db.commit()
    db.close()
    os.replace(temporary, output)


if __name__ == "__main__":
    main()
