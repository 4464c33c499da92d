#!/usr/bin/env python3
"""Writes the schema and seed files of a new installation from one description of the tables.

Usage: make_schema.py [OUT_DIR]

OUT_DIR defaults to the directory of this script. Written there:
- sqlite/schema.sql, postgresql/schema.sql: the tables that exist before the program runs;
- seed.sql: the rows a new installation starts with, as INSERT statements that both databases
  take; its text is Shift_JIS (cp932) and must reach the database as these bytes.
Every file is a plain sequence of statements, each ending with ";" at the end of a line.
"""
import pathlib
import sys

PREFIX = "QUVO"

# Name suffix of the SQLite CHECK constraints that hold a text column to its length in bytes;
# the connection reports a failing one as "data too long".
SQLITE_LENGTH_CHECK_SUFFIX = "_maxlen"


class Column:
    """One column: sql_type is varchar, char, decimal, integer, bigint or text."""

    def __init__(self, name, sql_type, length=None, not_null=False):
        self.name = name
        self.sql_type = sql_type
        self.length = length
        self.not_null = not_null


class Table:
    def __init__(self, name, columns, primary_key=(), unique=()):
        self.name = name
        self.columns = columns
        self.primary_key = list(primary_key)
        self.unique = list(unique)  # columns that each carry a unique constraint


def vc(name, length, not_null=False):
    return Column(name, "varchar", length, not_null)


def num(name, not_null=False):
    return Column(name, "integer", None, not_null)


def text(name):
    return Column(name, "text")


def big(name):
    return Column(name, "bigint")


def access_table(name):
    return Table(name, [vc("ID", 12), vc("ASSIGN_ID", 12), num("ACCKIND")])


DICTIONARY_TABLES = [
    Table("QUVOTM_TABLE",
          [vc("TABLE_ID", 12, True), vc("STATUS", 1), vc("REGIST_DATE", 14),
           vc("UPDATE_DATE", 14), vc("SEQNO", 12), vc("NAME_A", 32), vc("NAME", 128),
           vc("NOTE", 255), vc("KIND", 2)],
          ["TABLE_ID"]),
    Table("QUVOTM_COLUMN",
          [vc("TABLE_ID", 12, True), num("COLUMN_ID", True), num("COLUMN_TYPE"),
           num("COLUMN_LEN"), vc("NOCHG", 1), vc("MUSTCHK", 1), vc("PKEY", 1), vc("UNIQ", 1),
           vc("REGIST_DATE", 14), vc("UPDATE_DATE", 14), vc("NAME_A", 32), vc("NAME", 128),
           vc("PREVAL", 2000), text("SELVAL"), vc("COLUMN_ATTR", 255), vc("NOTE", 255),
           num("SEQNO")],
          ["TABLE_ID", "COLUMN_ID"]),
    Table("QUVOTM_LASTID",
          [vc("TABLE_ID", 12, True), num("COLUMN_ID", True), vc("LAST_ID", 12)],
          ["TABLE_ID", "COLUMN_ID"]),
    Table("QUVOTM_LASTID_SYS", [vc("TABLE_KIND", 2, True), vc("LAST_ID", 12)], ["TABLE_KIND"]),
    # One row per user data table, kept by the triggers the program puts on the data table.
    Table("QUVOTM_ROWCOUNT",
          [vc("TABLE_ID", 12, True), big("ROW_COUNT"), big("CHANGE_COUNT")],
          ["TABLE_ID"]),
    Table("QUVOTM_VIEW",
          [vc("VIEW_ID", 12, True), vc("REGIST_DATE", 14), vc("UPDATE_DATE", 14),
           vc("SEQNO", 12), vc("TABLE_ID", 12), num("VIEW_KIND"), text("SQL_FORM"),
           text("SQL_REAL"), vc("NOTE", 255), vc("FOLDER_ID", 12)],
          ["VIEW_ID"]),
    Table("QUVOTM_VIEWWHERE",
          [num("ID", True), vc("VIEW_ID", 12, True), vc("TABLE_ID", 12), num("COLUMN_ID"),
           vc("COMPFLG", 2), text("COMPVAL")],
          ["VIEW_ID", "ID"]),
    Table("QUVOTM_VIEWCOLMN",
          [vc("VIEW_ID", 12, True), num("ID", True), vc("TABLE_ID", 12), num("COLUMN_ID"),
           num("COLSEQNO"), vc("COLVIEW", 2)],
          ["VIEW_ID", "ID"]),
    Table("QUVOTMPR_VIEWCOLMN",
          [vc("VIEW_ID", 12, True), num("ID", True), vc("TABLE_ID", 12), num("COLUMN_ID"),
           num("COLSEQNO"), vc("COLVIEW", 2), vc("PRIVATE_ID", 12, True)],
          ["VIEW_ID", "PRIVATE_ID", "ID"]),
    Table("QUVOTM_GROUP_USER",
          [vc("GROUP_ID", 12, True), vc("ASSIGN_ID", 12, True), num("SEQNO")],
          ["GROUP_ID", "ASSIGN_ID"]),
    Table("QUVOTM_GROUP_CUSTOMER",
          [vc("ID", 12, True), vc("ASSIGN_ID", 12, True), num("SEQNO"), vc("PRIVATE_ID", 12)],
          ["ID", "ASSIGN_ID"]),
    access_table("QUVOTM_ACCA_DB"),
    access_table("QUVOTM_ACCG_DB"),
    access_table("QUVOTM_ACCU_DB"),
    access_table("QUVOTM_ACCA_CUSTOMER"),
    access_table("QUVOTM_ACCG_CUSTOMER"),
    access_table("QUVOTM_ACCU_CUSTOMER"),
]

# Column type codes whose data column is varchar, decimal or char of COLUMN_LEN. Password
# columns (20) are kept as varchar: they hold the one-way hash.
VARCHAR_TYPES = {3, 4, 7, 8, 9, 18, 19, 20, 22, 23, 24}
DECIMAL_TYPES = {5}
CHAR_TYPES = {6, 17}

# The system columns of every data table, in the order of its physical columns: column id,
# name, char length, column type, flags NOCHG, MUSTCHK, PKEY, UNIQ, and the display name (the
# catalogue's text for it).
SYSTEM_COLUMNS = [
    (-1, "ID", 12, 3, ("1", "1", "1", "0"), "データID"),
    (-2, "REGIST_DATE", 14, 3, ("1", "0", None, "0"), "登録日時"),
    (-3, "UPDATE_DATE", 14, 3, ("1", "0", None, "0"), "更新日時"),
    (-5, "UPDATE_USER_ID", 12, 18, ("1", "0", None, "0"), "更新者ID"),
    (-4, "UPDATE_USER_NM", 128, 19, ("1", "0", None, "0"), "更新者"),
    (-6, "SEQNO", 12, 3, ("1", "0", None, "0"), "表示順"),
]


class DataColumn:
    """A user column of a built-in data table, as its dictionary row describes it."""

    def __init__(self, column_id, column_type, length, name, must=False, unique=False):
        self.column_id = column_id
        self.column_type = column_type
        self.length = length
        self.name = name
        self.must = must
        self.unique = unique

    @property
    def name_a(self):
        return "COL%09d" % self.column_id


BUILTIN_TABLES = {
    "000000000011": [  # users
        DataColumn(1, 3, 12, "所属グループ"),
        DataColumn(3, 3, 1, "権限"),
        DataColumn(4, 3, 128, "氏名", must=True),
        DataColumn(6, 3, 128, "ログインID", must=True, unique=True),
        DataColumn(7, 20, 255, "パスワード"),
        DataColumn(8, 3, 255, "備考"),
    ],
    "000000000012": [  # groups
        DataColumn(1, 3, 128, "グループ名", must=True),
    ],
    "000000000014": [  # modules
        DataColumn(1, 3, 1, "停止"),
        DataColumn(2, 3, 8, "配色番号"),
        DataColumn(3, 3, 64, "表示名"),
        DataColumn(4, 3, 64, "プログラム名"),
        DataColumn(5, 3, 64, "開始ページ"),
    ],
    "000000000018": [  # system settings
        DataColumn(1, 3, 128, "組織名"),
        DataColumn(6, 3, 1, "ログインIDの変更"),
    ],
    "000000000041": [  # customers
        DataColumn(1, 3, 128, "顧客名", must=True),
        DataColumn(4, 3, 128, "フリガナ"),
        DataColumn(15, 3, 2000, "顧客グループ"),
    ],
    "000000000044": [  # codes
        DataColumn(1, 3, 64, "コード", must=True, unique=True),
        DataColumn(2, 3, 128, "名称"),
    ],
    "000000000061": [  # display settings
        DataColumn(99, 5, 9, "一覧の表示件数"),
    ],
}

# Modules: ID, switched off ("1") or on ("0"), colour scheme, display name, program name.
MODULES = [
    ("000000000001", "1", "10", "メール", "qvoeml"),
    ("000000000002", "1", "7", "電話メモ", "qvotel"),
    ("000000000003", "0", "9", "カスタムDB", "qvocdb"),
    ("000000000004", "1", "2", "顧客管理", "qvocsm"),
    ("000000000005", "1", "5", "DM管理", "qvodml"),
    ("000000000006", "1", "11", "個人設定", "qvo"),
    ("000000000007", "1", "6", "お知らせ", "qvo"),
]
ORGANISATION_NAME = "株式会社サンプル"
DEFAULT_GROUP_NAME = "未所属"
ROWS_PER_PAGE = 100
SETTINGS_ROW_ID = "000000000018"
DISPLAY_ROW_ID = "000000000061"
DEFAULT_GROUP_ID = "000000000000"


def data_table_name(table_id):
    return "%s_TBL%s" % (PREFIX, table_id)


def data_column(column):
    if column.column_type in VARCHAR_TYPES:
        return Column(column.name_a, "varchar", column.length)
    if column.column_type in DECIMAL_TYPES:
        return Column(column.name_a, "decimal", column.length)
    if column.column_type in CHAR_TYPES:
        return Column(column.name_a, "char", column.length)
    raise ValueError("no SQL type for column type %d" % column.column_type)


def data_table(table_id, columns):
    system = [Column(name, "char", length, name == "ID")
              for _, name, length, _, _, _ in SYSTEM_COLUMNS]
    return Table(data_table_name(table_id), system + [data_column(c) for c in columns], ["ID"],
                 [c.name_a for c in columns if c.unique])


def all_tables():
    return DICTIONARY_TABLES + [data_table(tid, cols) for tid, cols in BUILTIN_TABLES.items()]


def unique_name(table, column):
    return "%s_%s_un" % (table.name, column)


def column_sql(column, sqlite):
    sql = "%s %s" % (column.name, column.sql_type)
    if column.length is not None:
        sql += "(%d)" % column.length
    if column.not_null:
        sql += " NOT NULL"
    if sqlite and column.sql_type in ("varchar", "char"):
        sql += " CONSTRAINT %s%s CHECK(length(CAST(%s AS BLOB))<=%d)" % (
            column.name, SQLITE_LENGTH_CHECK_SUFFIX, column.name, column.length)
    return sql


def create_statements(table, sqlite):
    parts = [column_sql(c, sqlite) for c in table.columns]
    if table.primary_key:
        parts.append("CONSTRAINT %s_PK PRIMARY KEY (%s)" % (table.name,
                                                            ",".join(table.primary_key)))
    if not sqlite:
        parts += ["CONSTRAINT %s UNIQUE (%s)" % (unique_name(table, c), c) for c in table.unique]
    statements = ["CREATE TABLE %s (\n  %s\n);" % (table.name, ",\n  ".join(parts))]
    if sqlite:
        # A unique index, so that the program drops it the way it drops those it makes itself.
        statements += ["CREATE UNIQUE INDEX %s ON %s (%s);" % (unique_name(table, c), table.name, c)
                       for c in table.unique]
    return statements


def schema_text(sqlite):
    header = "-- Tables of a new installation (%s). Written by make_schema.py.\n" % (
        "SQLite" if sqlite else "PostgreSQL")
    statements = [s for t in all_tables() for s in create_statements(t, sqlite)]
    return header + "\n".join(statements) + "\n"


def literal(value):
    if value is None:
        return "NULL"
    if isinstance(value, int):
        return str(value)
    return "'" + value.replace("'", "''") + "'"


def insert(table, values):
    """values: (column, value) pairs; a str is a quoted literal, an int is written bare."""
    return "INSERT INTO %s (%s) VALUES (%s);" % (
        table, ",".join(name for name, _ in values), ",".join(literal(v) for _, v in values))


def dictionary_rows():
    rows = []
    for table_id, columns in BUILTIN_TABLES.items():
        described = list(SYSTEM_COLUMNS)
        described += [(c.column_id, c.name_a, c.length, c.column_type,
                       ("0", "1" if c.must else "0", None, "1" if c.unique else "0"), c.name)
                      for c in columns]
        for column_id, name_a, length, column_type, flags, name in described:
            nochg, mustchk, pkey, uniq = flags
            rows.append(insert("QUVOTM_COLUMN", [
                ("TABLE_ID", table_id), ("COLUMN_ID", column_id), ("COLUMN_TYPE", column_type),
                ("COLUMN_LEN", length), ("NOCHG", nochg), ("MUSTCHK", mustchk), ("PKEY", pkey),
                ("UNIQ", uniq), ("NAME_A", name_a), ("NAME", name), ("SEQNO", column_id)]))
    return rows


def seed_text():
    rows = dictionary_rows()
    for module_id, off, colour, name, program in MODULES:
        rows.append(insert(data_table_name("000000000014"), [
            ("ID", module_id), ("SEQNO", module_id), ("COL000000001", off),
            ("COL000000002", colour), ("COL000000003", name), ("COL000000004", program)]))
    rows.append(insert(data_table_name("000000000018"), [
        ("ID", SETTINGS_ROW_ID), ("SEQNO", SETTINGS_ROW_ID), ("COL000000001", ORGANISATION_NAME)]))
    rows.append(insert(data_table_name("000000000012"), [
        ("ID", DEFAULT_GROUP_ID), ("SEQNO", DEFAULT_GROUP_ID),
        ("COL000000001", DEFAULT_GROUP_NAME)]))
    rows.append(insert(data_table_name("000000000061"), [
        ("ID", DISPLAY_ROW_ID), ("SEQNO", DISPLAY_ROW_ID), ("COL000000099", ROWS_PER_PAGE)]))
    header = "-- Rows of a new installation, for both databases. Text is Shift_JIS (cp932).\n"
    return header + "\n".join(rows) + "\n"


def outputs():
    """The files to write: relative path -> bytes."""
    return {
        "sqlite/schema.sql": schema_text(True).encode("ascii"),
        "postgresql/schema.sql": schema_text(False).encode("ascii"),
        "seed.sql": seed_text().encode("cp932"),
    }


def main(argv):
    out_dir = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).parent
    for relative, data in outputs().items():
        path = out_dir / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
