#!/usr/bin/env python3
"""Shows that the catalogue check finds each kind of fault it is there to find."""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import check_catalogue  # noqa: E402


class RecordFileTest(unittest.TestCase):
    CASES = [
        # (file content, expected problem fragment or None)
        ("# comment\nkey=値\n", None),
        ("a=1\n\nb=2\n", None),
        ("comweekcolorsun=#ff0000\n", None),
        ("key=\x82\xa0\n", None),
        ("key=1", "no line feed"),
        ("key\n", "no '='"),
        ("a=1\na=2\n", "duplicate key a"),
        ("a=1\na =2\n", "duplicate key a"),
        ("a=x\t#y\n", "cuts the value"),
        ("a #b=c\n", "makes the line a comment"),
        ("a=1\n\tmore\n", "continues the previous value"),
        ("a=1 \n", "trailing blanks"),
        ("a=1\r\n", "carriage return"),
        ("=1\n", "empty key"),
        ("a=" + "x" * 2045 + "\n", "longer than"),
    ]

    def test_cases(self):
        for content, expected in self.CASES:
            with self.subTest(content=content[:40]):
                data = content.encode("latin-1") if "\x82" in content else content.encode("cp932")
                _, problems = check_catalogue.parse_record_file("f", data)
                if expected is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertTrue(any(expected in p for p in problems), problems)

    def test_undecodable_byte_names_its_line(self):
        _, problems = check_catalogue.parse_record_file("f", b"a=1\nb=\x82\x20x\n")
        self.assertEqual(problems, ["f:2: byte 0x82 is not cp932"])


class MessageEntryTest(unittest.TestCase):
    CASES = [
        (("-10", "E,text"), True),
        (("20000", "C,text"), True),
        (("-20036", "W,項目「%s」"), True),
        (("-10", "text"), False),
        (("-10", "EE,text"), False),
        (("-10", "E,"), False),
        (("abc", "E,text"), False),
        (("-10", "E,100%"), False),
        (("-10", "E,%s and %s"), False),
        (("-10", "E,%d"), False),
    ]

    def test_cases(self):
        for entry, valid in self.CASES:
            with self.subTest(entry=entry):
                problems = check_catalogue.check_messages([entry])
                self.assertEqual(problems == [], valid, problems)


class SourceCoverageTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        root = pathlib.Path(self.dir.name)
        self.catalogue = root / "qvolocal.jp"
        self.source = root / "src"
        self.catalogue.mkdir()
        (self.source / "lib").mkdir(parents=True)
        for name in check_catalogue.CATALOGUE_FILES:
            (self.catalogue / name).write_bytes(b"")
        (self.catalogue / "message").write_bytes(b"-10=E,x\n20000=C,y\n")
        (self.catalogue / "com").write_bytes(b"comall=all\n")
        (self.catalogue / "qvocdb").write_bytes(b"cdbstart=on\n")

    def tearDown(self):
        self.dir.cleanup()

    def write_source(self, text):
        (self.source / "lib" / "A.h").write_text(text, encoding="utf-8")

    def test_known_codes_and_keys_pass(self):
        self.write_source('constexpr int kOk = 0;\nconstexpr int kErrA = -10;  // a\n'
                          'static constexpr int kAsk = 20000;\nconstexpr int kSize = 64;\n'
                          'const char* t = cat->GetText("comall");\n'
                          'rc = FormatText( "cdbstart", arg, out, size);\n'
                          'rc = FormatNumber(out, 5, 2);\n')
        self.assertEqual(check_catalogue.check(self.catalogue, self.source), [])

    def test_missing_code_is_reported_with_its_place(self):
        self.write_source("\nconstexpr int kErrB = -11;\nconstexpr int kAsk = 24000;\n")
        problems = check_catalogue.check(self.catalogue, self.source)
        self.assertEqual(len(problems), 2, problems)
        self.assertIn("A.h:2: status -11 has no entry", problems[0])
        self.assertIn("status 24000", problems[1])

    def test_missing_key_is_reported(self):
        self.write_source('GetText("comnone"); FormatDate("comtimex", d, out, n);\n')
        problems = check_catalogue.check(self.catalogue, self.source)
        self.assertEqual(len(problems), 2, problems)
        self.assertIn("key comnone", problems[0])
        self.assertIn("key comtimex", problems[1])

    def test_missing_catalogue_file_is_reported(self):
        (self.catalogue / "version").unlink()
        self.write_source("")
        self.assertEqual(check_catalogue.check(self.catalogue, self.source), ["version: missing"])


if __name__ == "__main__":
    unittest.main()
