"""Builds and inspects workbooks for the tests with the spreadsheet libraries users meet.

make-team PATH      two sheets "Team" and "Team2" (openpyxl for .xlsx, xlwt for .xls)
make-one PATH       one sheet
make-big PATH N     one sheet of N recipients
make-names PATH     one sheet of names with line breaks (Alt+Enter) and a comma
make-dates PATH     one sheet of name cells that are dates, times and numbers with formats
make-numbers PATH   one sheet of name cells that are numbers, dates and Booleans as typed,
                    in General and other formats (openpyxl for .xlsx, xlwt for .xls)
make-numbers-mini PATH  the same .xls with its workbook stream in the container's mini stream
make-raw PATH KIND  a hand-made .xlsx: rich, entity, huge, blanks
inspect PATH        the first sheet of a written workbook, read by openpyxl, as JSON
cells PATH          a written recipient file as a spreadsheet user's tools read it, as JSON
                    rows of [value, type] pairs: .csv by Python's csv, .txt with a Tab
                    delimiter, a workbook by openpyxl (type "s" text, "f" formula, ...)
"""
import json
import sys
import zipfile

TEAM = [
    ("Ann Lee", "ann@example.com"),
    ("Jörg Müller", "joerg@example.de"),
    (42, "num@example.com"),
    (None, "bonly@example.com"),
    ("Bad Row", "not-an-address"),
]
TEAM2 = [
    ("Bob Stone", "bob@example.com"),
    ("dee@example.net", None),
]
NAMES = [
    ("Ann\nLee", "ann@example.com"),
    ("Smith, John", "john@example.org"),
    ("Dee", "dee@example.net"),
]
FORMATTED_EMPTY_ROWS = range(8, 13)
# A name cell's value and number format, as a user's spreadsheet program leaves them.
DATES = [
    ("date", "yyyy-mm-dd"),
    ("datetime", "d mmmm yyyy h:mm AM/PM"),
    (123.5, "#,##0.00"),
    (42, "General"),
    (42, "0.0E+00"),
]

# A name cell's value and number format, as typed into a spreadsheet program.
NUMBERS = [
    (100000, "General"),
    (1000000, "General"),
    (49000000, "General"),
    (10000000000, "General"),
    (0.0005, "General"),
    (123456789012, "General"),
    (3.14159265358979, "General"),
    (-42, "General"),
    (1.005, "0.00"),
    (0.25, "0%"),
    (1234567.5, "#,##0.00"),
    ("date", "yyyy-mm-dd"),
    (True, "General"),
    (False, "General"),
    (True, "0.00"),
    (12345, "0.00E+00"),
    (1.25, "# ?/?"),
]


def write_numbers(path):
    import datetime
    rows = [(datetime.date(2026, 12, 15) if value == "date" else value, form)
            for value, form in NUMBERS]
    if path.lower().endswith(".xls"):
        import xlwt
        book = xlwt.Workbook()
        sheet = book.add_sheet("Numbers")
        for r, (value, form) in enumerate(rows):
            sheet.write(r, 0, value, xlwt.easyxf(num_format_str=form))
            sheet.write(r, 1, "n%d@example.com" % (r + 1))
        book.save(path)
        return
    import openpyxl
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Numbers"
    for r, (value, form) in enumerate(rows, start=1):
        sheet.cell(row=r, column=1, value=value).number_format = form
        sheet.cell(row=r, column=2, value="n%d@example.com" % r)
    book.save(path)


def workbook_stream(path):
    """The records of the Workbook stream of a compound file as xlwt writes it."""
    import struct
    data = open(path, "rb").read()
    size = 1 << struct.unpack_from("<H", data, 0x1E)[0]
    fat = [struct.unpack_from("<I", data, (struct.unpack_from("<I", data, 0x4C)[0] + 1) * size
                              + 4 * i)[0] for i in range(size // 4)]
    entry = (struct.unpack_from("<I", data, 0x30)[0] + 1) * size + 128
    sector, length = struct.unpack_from("<II", data, entry + 0x74)
    stream = b""
    while sector != 0xFFFFFFFE and len(stream) < length:
        stream += data[(sector + 1) * size:(sector + 2) * size]
        sector = fat[sector]
    at = 0
    while at + 4 <= len(stream):
        kind, count = struct.unpack_from("<HH", stream, at)
        if kind == 0 and count == 0:
            break
        at += 4 + count
    return stream[:at]


def write_mini(path):
    """A compound file of 512-byte sectors whose short Workbook stream lies in the mini stream:
    sector 0 the allocation table, 1 the directory, 2 the mini table, 3 on the mini stream."""
    import struct
    write_numbers(path)
    stream = workbook_stream(path)
    assert len(stream) < 4096
    minis = (len(stream) + 63) // 64
    mini_bytes = stream.ljust(minis * 64, b"\0")
    sectors = (len(mini_bytes) + 511) // 512
    end, free, nostream = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFF
    fat = [0xFFFFFFFD, end, end] + [3 + i + 1 for i in range(sectors - 1)] + [end]
    fat += [free] * (128 - len(fat))
    mini_fat = [i + 1 for i in range(minis - 1)] + [end]
    mini_fat += [free] * (128 - len(mini_fat))

    def entry(name, kind, child, start, length):
        raw = name.encode("utf-16le") + b"\0\0"
        return (raw.ljust(64, b"\0") + struct.pack("<HBB", len(raw), kind, 1)
                + struct.pack("<III", nostream, nostream, child) + b"\0" * 36
                + struct.pack("<III", start, length, 0))

    directory = (entry("Root Entry", 5, 1, 3, len(mini_bytes))
                 + entry("Workbook", 2, nostream, 0, len(stream)))
    directory = directory.ljust(512, b"\0")
    header = (bytes.fromhex("D0CF11E0A1B11AE1") + b"\0" * 16
              + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6
              + struct.pack("<IIIIIIIII", 0, 1, 1, 0, 4096, 2, 1, end, 0)
              + struct.pack("<I", 0) + struct.pack("<I", free) * 108)
    with open(path, "wb") as f:
        f.write(header + struct.pack("<128I", *fat) + directory
                + struct.pack("<128I", *mini_fat) + mini_bytes.ljust(sectors * 512, b"\0"))


def write_dates(path):
    import datetime
    import openpyxl
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Dates"
    for r, (value, form) in enumerate(DATES, start=1):
        if value == "date":
            value = datetime.date(2026, 12, 15)
        elif value == "datetime":
            value = datetime.datetime(2026, 12, 15, 14, 5, 9)
        cell = sheet.cell(row=r, column=1, value=value)
        cell.number_format = form
        sheet.cell(row=r, column=2, value="d%d@example.com" % r)
    book.save(path)


def write_xlsx(path, sheets):
    import openpyxl
    from openpyxl.styles import Font
    book = openpyxl.Workbook()
    book.remove(book.active)
    for title, rows in sheets:
        sheet = book.create_sheet(title)
        for r, (a, b) in enumerate(rows, start=1):
            if a is not None:
                sheet.cell(row=r, column=1, value=a)
            if b is not None:
                sheet.cell(row=r, column=2, value=b)
        for r in FORMATTED_EMPTY_ROWS:
            sheet.cell(row=r, column=1).font = Font(bold=True)
    book.save(path)


def write_xls(path, sheets):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    bold = xlwt.easyxf("font: bold on")
    for title, rows in sheets:
        sheet = book.add_sheet(title)
        for r, (a, b) in enumerate(rows):
            if a is not None:
                sheet.write(r, 0, a)
            if b is not None:
                sheet.write(r, 1, b)
        for r in FORMATTED_EMPTY_ROWS:
            sheet.write(r - 1, 0, None, bold)
    book.save(path)


def write(path, sheets):
    (write_xls if path.lower().endswith(".xls") else write_xlsx)(path, sheets)


RELS = ('<?xml version="1.0" encoding="UTF-8"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
        'relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
BOOK = ('<?xml version="1.0" encoding="UTF-8"?>'
        '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<sheets><sheet name="Raw" sheetId="1" r:id="rId1"/>'
        '<sheet name="Chart" sheetId="2" r:id="rId2"/></sheets></workbook>')
BOOK_RELS = ('<?xml version="1.0" encoding="UTF-8"?>'
             '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
             '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
             'relationships/worksheet" Target="worksheets/sheet1.xml"/>'
             '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
             'relationships/chartsheet" Target="chartsheets/sheet1.xml"/>'
             '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
             'relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
SHARED = ('<?xml version="1.0" encoding="UTF-8"?>'
          '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
          '<si><r><rPr><b/></rPr><t>Ri</t></r><r><t xml:space="preserve">ch &amp; Co</t></r>'
          '<rPh sb="0" eb="1"><t>PHONETIC</t></rPh></si>'
          '<si><t>rich@example.com</t></si></sst>')
SHEET = ('<?xml version="1.0" encoding="UTF-8"?>'
         '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
         '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>'
         '<row r="2"><c r="A2" t="inlineStr"><is><t>In_x000D_\nline _x005F_x0041_</t></is></c>'
         '<c r="B2" t="inlineStr"><is><t>inline@example.com</t></is></c></row>'
         '<row r="3"><c r="A3"><v>42.0</v></c><c r="B3" t="str"><v>n@example.com</v></c>'
         '<c r="C3" t="s"><v>1</v></c></row>'
         '<row r="5"><c r="A5" t="b"><v>1</v></c><c r="B5" t="s"><v>99</v></c></row>'
         '</sheetData></worksheet>')


def write_raw(path, kind):
    sheet = SHEET
    if kind == "entity":
        sheet = ('<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaaaaaaaa">'
                 '<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>' + sheet.split("?>", 1)[1]
                 .replace("<v>42.0</v>", "<v>&b;</v>"))
    elif kind == "huge":
        row = '<row><c t="inlineStr"><is><t>x@example.com</t></is></c></row>'
        sheet = sheet.replace("</sheetData>", row * 200000 + "</sheetData>")
    elif kind == "blanks":
        sheet = sheet.replace("</sheetData>", " " * (6 << 20) + "</sheetData>")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("_rels/.rels", RELS)
        z.writestr("xl/workbook.xml", BOOK)
        z.writestr("xl/_rels/workbook.xml.rels", BOOK_RELS)
        z.writestr("xl/sharedStrings.xml", SHARED)
        z.writestr("xl/worksheets/sheet1.xml", sheet)


def inspect(path):
    import openpyxl
    with open(path, "rb") as f:
        book = openpyxl.load_workbook(f)
    sheet = book.worksheets[0]
    rows = [[c.value for c in row[:2]] for row in sheet.iter_rows()]
    a1 = sheet.cell(row=1, column=1).font
    b1 = sheet.cell(row=1, column=2).font
    dims = sheet.column_dimensions
    print(json.dumps({
        "sheets": book.sheetnames,
        "rows": rows,
        "fonts": [a1.name, a1.sz, b1.name, b1.sz],
        "widths": [dims["A"].width, dims["B"].width],
    }))


def cells(path):
    if path.endswith((".xlsx", ".xls")):
        import openpyxl
        with open(path, "rb") as f:
            sheet = openpyxl.load_workbook(f).worksheets[0]
        rows = [[[c.value, c.data_type] for c in row] for row in sheet.iter_rows()]
    else:
        import csv
        with open(path, newline="", encoding="utf-8") as f:
            delimiter = "," if path.endswith(".csv") else "\t"
            rows = [[[v, "s"] for v in row] for row in csv.reader(f, delimiter=delimiter)]
    print(json.dumps({"rows": rows}))


def main():
    command, path = sys.argv[1], sys.argv[2]
    if command == "make-team":
        write(path, [("Team", TEAM), ("Team2", TEAM2)])
    elif command == "make-one":
        write(path, [("Only", TEAM)])
    elif command == "make-names":
        write(path, [("Names", NAMES)])
    elif command == "make-dates":
        write_dates(path)
    elif command == "make-numbers":
        write_numbers(path)
    elif command == "make-numbers-mini":
        write_mini(path)
    elif command == "make-big":
        n = int(sys.argv[3])
        write_xlsx(path, [("Big", [("Person %d" % i, "p%d@example.com" % i) for i in range(n)])])
    elif command == "make-raw":
        write_raw(path, sys.argv[3])
    elif command == "inspect":
        inspect(path)
    elif command == "cells":
        cells(path)
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
