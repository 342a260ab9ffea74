# Prints what python-docx reads from a DOCX: paragraphs with their style, table cells, links.
import sys
import docx
from docx.opc.constants import RELATIONSHIP_TYPE as RT

document = docx.Document(sys.argv[1])
for paragraph in document.paragraphs:
    text = "".join(t.text or "" for t in paragraph._p.xpath(".//w:t"))
    print(f"P|{paragraph.style.name}|{text}")
for table in document.tables:
    for row in table.rows:
        print("ROW|" + "|".join(cell.text for cell in row.cells))
for rel in document.part.rels.values():
    if rel.reltype == RT.HYPERLINK:
        print(f"LINK|{rel.target_ref}")
