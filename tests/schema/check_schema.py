#!/usr/bin/env python3
"""Loads the installation's schema and seed files into fresh databases and checks them.

Usage: check_schema.py SCHEMA_DIR

SQLite always, through the sqlite3 command-line program. PostgreSQL when QVO_TEST_PG_HOST,
QVO_TEST_PG_PORT, QVO_TEST_PG_USER, QVO_TEST_PG_PASSWORD and QVO_TEST_PG_DBNAME are set,
through psql, in a schema of its own that is dropped afterwards. The files are sent as the
program sends them: bytes unchanged, PostgreSQL with the client encoding SJIS.

Prints one line per problem and exits with 1 when there is any.
"""
import os
import pathlib
import subprocess
import sys
import tempfile

FIELD_SEP = "\x1f"
ROW_SEP = "\x1e"

TABLES = [
    "QUVOTM_TABLE", "QUVOTM_COLUMN", "QUVOTM_LASTID", "QUVOTM_LASTID_SYS", "QUVOTM_ROWCOUNT",
    "QUVOTM_VIEW", "QUVOTM_VIEWWHERE", "QUVOTM_VIEWCOLMN", "QUVOTMPR_VIEWCOLMN",
    "QUVOTM_GROUP_USER", "QUVOTM_GROUP_CUSTOMER",
    "QUVOTM_ACCA_DB", "QUVOTM_ACCG_DB", "QUVOTM_ACCU_DB",
    "QUVOTM_ACCA_CUSTOMER", "QUVOTM_ACCG_CUSTOMER", "QUVOTM_ACCU_CUSTOMER",
    "QUVO_TBL000000000011", "QUVO_TBL000000000012", "QUVO_TBL000000000014",
    "QUVO_TBL000000000018", "QUVO_TBL000000000041", "QUVO_TBL000000000044",
    "QUVO_TBL000000000061",
]

# Statements the program sends to these tables, without the SQL Server lock hints that the
# dialects leave out; each must run on a freshly seeded database.
PROGRAM_STATEMENTS = [
    "SELECT TABLE_ID,STATUS,REGIST_DATE,UPDATE_DATE,SEQNO,NAME_A,NAME,NOTE FROM QUVOTM_TABLE"
    " WHERE KIND='01' AND TABLE_ID NOT IN('000000000001') ORDER BY SEQNO",
    "SELECT TABLE_ID,COLUMN_ID,COLUMN_TYPE,COLUMN_LEN,NOCHG,MUSTCHK,PKEY,UNIQ,REGIST_DATE,"
    "UPDATE_DATE,NAME_A,NAME,PREVAL,SELVAL,COLUMN_ATTR,NOTE,SEQNO FROM QUVOTM_COLUMN"
    " WHERE TABLE_ID='000000000011' AND COLUMN_ID IN(-1,4) ORDER BY SEQNO",
    "SELECT MAX(COLUMN_ID) FROM QUVOTM_COLUMN WHERE TABLE_ID='000000000011'",
    "SELECT LAST_ID FROM QUVOTM_LASTID WHERE TABLE_ID='000000000011' and COLUMN_ID=-1",
    "SELECT LAST_ID FROM QUVOTM_LASTID_SYS WHERE TABLE_KIND='1'",
    "SELECT VIEW_ID,REGIST_DATE,UPDATE_DATE,SEQNO,TABLE_ID,VIEW_KIND,SQL_FORM,SQL_REAL,NOTE"
    " FROM QUVOTM_VIEW WHERE TABLE_ID='000000000001' AND VIEW_KIND='3' ORDER BY SEQNO",
    "select VIEW_ID,SQL_REAL from QUVOTM_VIEW where VIEW_ID='000000000001'",
    "SELECT a.ID,a.VIEW_ID,a.TABLE_ID,a.COLUMN_ID,a.COMPFLG,a.COMPVAL,b.COLUMN_TYPE,"
    "b.COLUMN_LEN,b.NOCHG,b.MUSTCHK,b.PKEY,b.UNIQ,b.NAME_A,b.NAME,b.PREVAL,b.SELVAL,"
    "b.COLUMN_ATTR,b.NOTE from QUVOTM_VIEWWHERE a,QUVOTM_COLUMN b where a.TABLE_ID=b.TABLE_ID"
    " and a.COLUMN_ID=b.COLUMN_ID and VIEW_ID='000000000001' AND ID='1' ORDER BY VIEW_ID,ID",
    "select a.TABLE_ID,a.COLUMN_ID,a.COLVIEW,b.COLUMN_TYPE,b.COLUMN_LEN,b.NOCHG,b.MUSTCHK,"
    "b.PKEY,b.UNIQ,b.NAME_A,b.NAME,b.PREVAL,b.SELVAL,b.COLUMN_ATTR,b.NOTE,a.ID,a.COLSEQNO"
    " from QUVOTMPR_VIEWCOLMN a,QUVOTM_COLUMN b where VIEW_ID='000000000001'"
    " and a.PRIVATE_ID='000000000001' and a.TABLE_ID=b.TABLE_ID and a.COLUMN_ID=b.COLUMN_ID"
    " order by COLSEQNO",
    "UPDATE QUVOTM_VIEWCOLMN SET COLVIEW='0' WHERE VIEW_ID='000000000001'"
    " AND COLVIEW IN ('1','2')",
    "select GROUP_ID from QUVOTM_GROUP_USER where ASSIGN_ID='000000000001' order by SEQNO",
    "select a.ID,a.COL000000004,a.COL000000007,a.COL000000003,a.COL000000008,a.COL000000001,"
    "b.COL000000001,a.COL000000006 from QUVO_TBL000000000011 as a left outer join"
    " QUVO_TBL000000000012 as b on a.COL000000001=b.ID where a.COL000000006='admin'",
    "select b.ID,b.COL000000004,b.COL000000008 from QUVO_TBL000000000011 as b,"
    "QUVOTM_GROUP_USER as a where GROUP_ID='000000000000' and a.ASSIGN_ID=b.ID order by a.SEQNO",
    "select b.ID,b.COL000000001 from QUVO_TBL000000000012 as b,QUVOTM_GROUP_USER as a"
    " where ASSIGN_ID='000000000001' and a.GROUP_ID=b.ID order by a.SEQNO",
    "select b.ID,b.COL000000001,b.COL000000015,b.COL000000004 from QUVO_TBL000000000041 as b,"
    "QUVOTM_GROUP_CUSTOMER as a where a.ID='000000000001' and a.ASSIGN_ID=b.ID"
    " order by a.SEQNO",
    "select ASSIGN_ID from QUVOTM_GROUP_CUSTOMER where ID='000000000001' and"
    " PRIVATE_ID='000000000001' order by SEQNO",
    "SELECT ID,MAX(ACCKIND) AS ACCKIND FROM QUVOTM_ACCU_DB WHERE ACCKIND>=1"
    " AND ASSIGN_ID='000000000001' GROUP BY ID ORDER BY ID",
    "SELECT MAX(ACCKIND) AS ACCKIND FROM QUVOTM_ACCG_CUSTOMER WHERE ID='000000000001'"
    " AND ASSIGN_ID IN('000000000000','000000000001')",
    "UPDATE QUVOTM_ACCA_DB SET ACCKIND=ACCKIND+4 WHERE ID='000000000001'"
    " and ACCKIND IN(0,1,2,3,8,9,10,11)",
    "select * from QUVO_TBL000000000014 where ID='000000000003'",
    "select * from QUVO_TBL000000000044 where COL000000001='01'",
    "select * from QUVO_TBL000000000061 order by SEQNO",
]


class SQLite:
    name = "SQLite"
    DUPLICATE_KEY = "UNIQUE constraint failed"
    TOO_LONG = "ID_maxlen"

    def __init__(self, directory):
        self.path = str(pathlib.Path(directory) / "check.db")

    def load(self, path):
        run = subprocess.run(["sqlite3", "-batch", "-bail", self.path],
                             input=pathlib.Path(path).read_bytes(), capture_output=True)
        return error_text(run)

    def run(self, sql):
        """(rows, error): rows as lists of texts (NULL gives an empty text)."""
        run = subprocess.run(["sqlite3", "-batch", "-bail", "-noheader", "-separator", FIELD_SEP,
                              "-newline", ROW_SEP, self.path, sql], capture_output=True)
        return split_rows(run.stdout.decode("cp932", "replace")), error_text(run)

    def tables(self):
        rows, error = self.run("select name from sqlite_master where type='table'")
        return [r[0] for r in rows], error

    def columns(self, table):
        rows, error = self.run("select name from pragma_table_info('%s')" % table)
        return [r[0] for r in rows], error


class PostgreSQL:
    name = "PostgreSQL"
    DUPLICATE_KEY = "23505"
    TOO_LONG = "22001"

    def __init__(self, settings, schema):
        self.schema = schema
        self.env = dict(os.environ, PGHOST=settings["HOST"], PGPORT=settings["PORT"],
                        PGUSER=settings["USER"], PGPASSWORD=settings["PASSWORD"],
                        PGDATABASE=settings["DBNAME"], PGCONNECT_TIMEOUT="10",
                        PGOPTIONS="-c search_path=%s" % schema)

    def psql(self, args, encoding, data=None):
        env = dict(self.env, PGCLIENTENCODING=encoding)
        return subprocess.run(["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-v",
                               "VERBOSITY=verbose"] + args, input=data, env=env,
                              capture_output=True)

    def create(self):
        return error_text(self.psql(["-c", "CREATE SCHEMA %s" % self.schema], "UTF8"))

    def drop(self):
        return error_text(self.psql(["-c", "DROP SCHEMA %s CASCADE" % self.schema], "UTF8"))

    def load(self, path):
        return error_text(self.psql(["-1", "-f", "-"], "SJIS", pathlib.Path(path).read_bytes()))

    def run(self, sql):
        run = self.psql(["-A", "-t", "-F", FIELD_SEP, "-R", ROW_SEP, "-c", sql], "UTF8")
        return split_rows(run.stdout.decode("utf-8", "replace")), error_text(run)

    def tables(self):
        rows, error = self.run("select table_name from information_schema.tables"
                               " where table_schema='%s'" % self.schema)
        return [r[0] for r in rows], error

    def columns(self, table):
        rows, error = self.run("select column_name from information_schema.columns where"
                               " table_schema='%s' and table_name='%s'"
                               % (self.schema, table.lower()))
        return [r[0] for r in rows], error


def error_text(run):
    if run.returncode == 0:
        return None
    return run.stderr.decode("utf-8", "replace").strip() or "exit %d" % run.returncode


def split_rows(output):
    output = output.rstrip("\n")
    if output.endswith(ROW_SEP):
        output = output[:-1]
    return [row.split(FIELD_SEP) for row in output.split(ROW_SEP)] if output else []


def check_files(schema_dir, make_schema):
    problems = []
    for relative, data in make_schema.outputs().items():
        path = schema_dir / relative
        if not path.is_file() or path.read_bytes() != data:
            problems.append("%s differs from what make_schema.py writes" % relative)
    return problems


def check_database(db, schema_file, seed_file, make_schema):
    problems = []

    def query(sql):
        rows, error = db.run(sql)
        if error:
            problems.append("%s: %s: %s" % (db.name, sql, error))
        return rows

    for path in (schema_file, seed_file):
        error = db.load(path)
        if error:
            return ["%s: loading %s: %s" % (db.name, path.name, error)]

    tables, error = db.tables()
    if error:
        return ["%s: listing the tables: %s" % (db.name, error)]
    found = {t.upper() for t in tables}
    for table in sorted(set(TABLES) - found):
        problems.append("%s: table %s is missing" % (db.name, table))
    for table in sorted(found - set(TABLES)):
        problems.append("%s: unexpected table %s" % (db.name, table))

    modules = query("select ID,COL000000001,COL000000002,COL000000003,COL000000004"
                    " from QUVO_TBL000000000014 order by ID")
    expected = [list(m) for m in make_schema.MODULES]
    if modules != expected:
        problems.append("%s: modules are %r, expected %r" % (db.name, modules, expected))
    for sql, want in (
            ("select ID,COL000000001 from QUVO_TBL000000000018",
             [[make_schema.SETTINGS_ROW_ID, make_schema.ORGANISATION_NAME]]),
            ("select ID,COL000000001 from QUVO_TBL000000000012",
             [[make_schema.DEFAULT_GROUP_ID, make_schema.DEFAULT_GROUP_NAME]]),
            ("select ID,COL000000099 from QUVO_TBL000000000061",
             [[make_schema.DISPLAY_ROW_ID, str(make_schema.ROWS_PER_PAGE)]]),
            ("select NAME from QUVOTM_COLUMN where TABLE_ID='000000000011' and COLUMN_ID=-6",
             [["表示順"]])):
        rows = query(sql)
        if rows != want:
            problems.append("%s: %s gives %r, expected %r" % (db.name, sql, rows, want))

    for table_id in make_schema.BUILTIN_TABLES:
        table = "QUVO_TBL" + table_id
        columns, error = db.columns(table)
        described = query("select NAME_A from QUVOTM_COLUMN where TABLE_ID='%s'" % table_id)
        if error:
            problems.append("%s: columns of %s: %s" % (db.name, table, error))
        elif sorted(c.upper() for c in columns) != sorted(r[0] for r in described):
            problems.append("%s: %s has the columns %s, its dictionary rows name %s"
                            % (db.name, table, sorted(columns), sorted(r[0] for r in described)))

    for sql in PROGRAM_STATEMENTS:
        query(sql)

    # The login id is unique; an identifier longer than its column is "data too long".
    user = ("INSERT INTO QUVO_TBL000000000011 (ID,COL000000004,COL000000006)"
            " VALUES ('%s','Admin','%s')")
    query(user % ("000000000001", "admin"))
    for sql, marker in ((user % ("000000000002", "admin"), db.DUPLICATE_KEY),
                        (user % ("0000000000003", "other"), db.TOO_LONG)):
        _, error = db.run(sql)
        if error is None or marker not in error:
            problems.append("%s: %s gives %r, expected an error with %r"
                            % (db.name, sql, error, marker))
    return problems


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    schema_dir = pathlib.Path(argv[1])
    sys.path.insert(0, str(schema_dir))
    sys.dont_write_bytecode = True  # leave no cache in the source tree
    import make_schema  # pylint: disable=import-outside-toplevel

    problems = check_files(schema_dir, make_schema)
    seed = schema_dir / "seed.sql"
    with tempfile.TemporaryDirectory() as directory:
        problems += check_database(SQLite(directory), schema_dir / "sqlite" / "schema.sql", seed,
                                   make_schema)

    settings = {k: os.environ.get("QVO_TEST_PG_" + k)
                for k in ("HOST", "PORT", "USER", "PASSWORD", "DBNAME")}
    if all(settings.values()):
        db = PostgreSQL(settings, "qvo_schema_check_%d" % os.getpid())
        error = db.create()
        if error:
            problems.append("PostgreSQL: creating the schema: %s" % error)
        else:
            try:
                problems += check_database(db, schema_dir / "postgresql" / "schema.sql", seed,
                                           make_schema)
            finally:
                error = db.drop()
                if error:
                    problems.append("PostgreSQL: dropping the schema: %s" % error)
    else:
        print("PostgreSQL: skipped (QVO_TEST_PG_* not set)")

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
