#!/usr/bin/env python3
"""The query a browser sends when the form of a saved page is submitted with a button.

Usage: form_query.py PAGE BUTTON [NAME=VALUE...]
PAGE is a CGI answer in Shift_JIS (headers included); every field of its form is sent as a
browser sends it (texts, hidden fields, checked boxes and radios, chosen options, text
areas), a NAME=VALUE argument (UTF-8) replacing a field's value, then BUTTON=1. The query is
percent-encoded in CP932, as the page's browser would post it.
"""
import sys
from html.parser import HTMLParser
from urllib.parse import urlencode

SKIPPED_INPUTS = {"submit", "button", "reset", "image", "file"}


class FormFields(HTMLParser):
    """The fields of a page's forms, in page order, as (name, value) pairs."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.fields = []
        self.select = None  # the name of the open select
        self.select_first = None
        self.select_chosen = False
        self.option_value = None
        self.textarea = None

    def handle_starttag(self, tag, attrs):
        attr = dict(attrs)
        name = attr.get("name")
        if tag == "input" and name and attr.get("type", "text").lower() not in SKIPPED_INPUTS:
            kind = attr.get("type", "text").lower()
            if kind not in ("checkbox", "radio") or "checked" in attr:
                self.fields.append((name, attr.get("value", "")))
        elif tag == "select" and name:
            self.select, self.select_first, self.select_chosen = name, None, False
        elif tag == "option" and self.select is not None:
            self.option_value = attr.get("value")
            if self.select_first is None:
                self.select_first = self.option_value
            if "selected" in attr:
                self.fields.append((self.select, self.option_value))
                self.select_chosen = True
        elif tag == "textarea" and name:
            self.textarea = [name, ""]

    def handle_endtag(self, tag):
        if tag == "select" and self.select is not None:
            if not self.select_chosen and self.select_first is not None:
                self.fields.append((self.select, self.select_first))
            self.select = None
        elif tag == "textarea" and self.textarea is not None:
            # Browsers drop the line break that follows the opening tag.
            name, text = self.textarea
            self.fields.append((name, text[1:] if text.startswith("\n") else text))
            self.textarea = None

    def handle_data(self, data):
        if self.textarea is not None:
            self.textarea[1] += data


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    with open(argv[1], "rb") as page:
        body = page.read().split(b"\n\n", 1)[-1].decode("cp932", errors="replace")
    parser = FormFields()
    parser.feed(body)
    changes = dict(arg.split("=", 1) for arg in argv[3:])
    fields = [(name, changes.pop(name, value)) for name, value in parser.fields]
    if changes:
        sys.exit("no such field in the form: " + ", ".join(changes))
    fields.append((argv[2], "1"))
    print(urlencode(fields, encoding="cp932", errors="replace"))


if __name__ == "__main__":
    main(sys.argv)
