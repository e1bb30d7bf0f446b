#!/usr/bin/env python3
"""Writes the expected order document of every row of order-rows.json into
golden/<name>.xml, following the filling rules of the sending run's order
document. Run it again after changing the rows; the C++ test compares its
documents with these after canonical form, the time stamp and the
environment masked.

The traced shapes of the rows (TRACERBIN, in the storage form) come from
`make_golden.py shape ...`, which builds a stored tracer record of an
ellipse; the upload record of the document is converted from that stored
form here, independently of the program."""

import json
import math
import os
import sys
from xml.sax.saxutils import escape, quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))


class Row:
    def __init__(self, values, widths):
        self.v = values
        self.widths = widths

    def raw(self, col):
        return self.v.get(col)

    def P(self, col):
        value = self.raw(col)
        if value is None:
            text = ""
        elif isinstance(value, str):
            text = value.replace("\r", " ").replace("\n", " ").replace(";", ",")
        else:
            text = self.N(col)
        width = self.widths.get(col, 0)
        return text + " " * max(0, width - len(text))

    def T(self, col):
        return self.P(col).strip()

    def V(self, col):
        value = self.raw(col)
        if value is None or value == "":
            return 0.0
        if isinstance(value, str):
            try:
                return float(value.strip().replace(",", ".", 1))
            except ValueError:
                return 0.0
        return float(value)

    def N(self, col):
        value = self.raw(col)
        if value is None:
            return ""
        if isinstance(value, str):
            return value.strip().replace(",", ".", 1)
        if float(value).is_integer():
            return str(int(value))
        return repr(float(value))


def F(x, decimals):
    return f"{x:.{decimals}f}"


class E:
    def __init__(self, name, text=None, **attrs):
        self.name, self.text, self.attrs, self.children = name, text, attrs, []

    def add(self, child):
        self.children.append(child)
        return child

    def xml(self):
        attrs = "".join(f" {k}={quoteattr(v)}" for k, v in self.attrs.items())
        inner = escape(self.text) if self.text is not None else ""
        inner += "".join(c.xml() for c in self.children)
        return f"<{self.name}{attrs}>{inner}</{self.name}>"


# --- the stored shape -------------------------------------------------------

ESC = 0x1B


def scramble_to_hex(data):
    """Storage form: each byte XOR its 1-based position (mod 256), two
    upper-case hex digits."""
    return "".join(f"{b ^ ((i + 1) & 0xFF):02X}" for i, b in enumerate(data))


def unscramble_hex(text):
    out = bytearray()
    i = 0
    while i < len(text):
        pair = text[i:i + 2]
        i += 2
        if pair[0] in "\r\n":
            continue
        try:
            value = int(pair, 16)
        except ValueError:
            value = 0
        out.append((value ^ ((len(out) + 1) % 256)) & 0xFF)
    return bytes(out)


def encode_radius(value, signed, count):
    """Escaped little-endian radius bytes, with the CR guard of a two-byte
    unsigned value."""
    if signed and value < 0:
        value += 256
    raw = value.to_bytes(count, "big")
    if count == 2 and not signed and raw[1] == 0x0D:
        raw = bytes([raw[0], 0x0E])
    raw = raw[::-1]
    out = bytearray()
    for i, b in enumerate(raw):
        first_of_two = count == 2 and i == 0
        if b <= 0x7F and not first_of_two:
            out += bytes([ESC, b + 0x80])
        else:
            out.append(b)
    return bytes(out)


def decode_radius(window, count, signed):
    """The value at the start of the window and the escape pairs it used."""
    data = bytearray(window)
    escapes = 0
    for i in range(count):
        if len(data) >= i + 2 and data[i] == ESC and data[i + 1] != ESC:
            data[i:i + 2] = bytes([(data[i + 1] - 0x80) & 0xFF])
            escapes += 1
    value = 0
    for i in range(min(count, len(data))):
        b = data[i]
        if signed and b > 0x7F:
            b -= 256
        value += b * 256 ** i
    return value, escapes


def stored_ellipse(width, height, points, sides="RL", values=None, dbl_line=True):
    """A stored tracer record as the tracer answer builder writes it: an
    ellipse (box width and height in mm) at equal angle steps, declared with
    `points` points; `values` radii written (all of them when None). The
    step between neighbouring radii must stay within 1.27 mm (a difference is
    one signed byte): a few hundred points for an ordinary frame."""
    def radii():
        a, b = width / 2, height / 2
        out = []
        for k in range(points):
            t = 2 * math.pi * k / points
            out.append(a * b / math.hypot(b * math.cos(t), a * math.sin(t)))
        return out
    r = radii()[:values or points]
    rec = bytearray(b"\x1cANS=001\rJOB=\"?\"\rSTATUS=0\r")
    for side in sides:
        rec += f"TRCFMT=3;{points};E;{side};F\r".encode()
        data = bytearray(encode_radius(round(r[0] * 100), False, 2))
        for i in range(1, len(r)):
            data += encode_radius(round((r[i] - r[i - 1]) * 100), True, 1)
        rec += b"R=" + data + b"\r"
    for side in "RL":
        rec += f"ZFMT=3;250;E;{side};F\r".encode() + b"Z=" + bytes(250) + b"\r"
    if dbl_line:
        rec += b"DBL=0.00\r"
    rec += b"ZTILT=0.00;0.00\rFCRV=0.00;0.00\rCIRC=0.00;0.00\r"
    rec += f"HBOX={width:.2f};{width:.2f}\rVBOX={height:.2f};{height:.2f}\r".encode() + b"\x1e"
    rec += b"CRC=00000\r\x1d"
    return scramble_to_hex(bytes(rec))


def trim_controls(line):
    return line.strip(bytes(range(33)))


def upload_record(stored, dbl, frame_name=None):
    """The upload OMA record of a stored shape: the radius data as ASCII
    TRCFMT=1 lines of ten values, header labels in front, internal labels
    dropped, every line ended by CR LF."""
    record = unscramble_hex(stored)
    lines = [trim_controls(line) for line in record.split(b"\r")[:256]]
    sides = set()
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith(b"TRCFMT="):
            fields = line[7:].split(b";")
            count = int(fields[1]) if len(fields) > 1 and fields[1].strip().isdigit() else 0
            # fields: format, count, E, side, F
            side = fields[3] if len(fields) > 3 else b""
            sides.add(side)
            lines[i] = b"TRCFMT=1;" + (fields[1] if len(fields) > 1 else b"") + b";E;" + side + b";F"
            j = i + 1
            while j < len(lines) and not lines[j].startswith(b"R="):
                j += 1
            if j < len(lines):
                data = lines[j][2:]
                if not data and j + 1 < len(lines):
                    data = b"\r" + lines[j + 1]
                values = []
                if data:
                    value, e = decode_radius(data[0:4], 2, False)
                    pos = 2 + e
                    values.append(value)
                    while pos < len(data) and len(values) < count + 1:
                        diff, e = decode_radius(data[pos:pos + 4], 1, True)
                        pos += 1 + e
                        value += diff
                        values.append(value)
                while values and len(values) < count:
                    values.append(values[-1])
                ascii_lines = [b"R=" + b";".join(str(v).encode() for v in values[k:k + 10])
                               for k in range(0, len(values), 10)]
                lines[j] = ascii_lines
            i = j
        i += 1
    do = b"DO=B" if {b"R", b"L"} <= sides else b"DO=R" if b"R" in sides else b"DO=L"
    dbl_text = f"{dbl:6.2f}".encode()
    out = []
    has_dbl = has_fram = False
    for line in lines:
        if isinstance(line, list):  # the converted radius data
            out.extend(line)
            continue

        def label(name):
            return line.startswith(name + b"=")
        if label(b"ANS"):
            line = b"OMAV=3.07"
        elif label(b"DBL"):
            line, has_dbl = b"DBL=" + dbl_text, True
        elif label(b"JOB"):
            line = do
        elif frame_name is not None and label(b"FRAM"):
            line, has_fram = b"FRAM=" + frame_name.encode("cp1252"), True
        elif any(label(name) for name in (b"ZFMT", b"CRC", b"STATUS", b"Z")):
            line = b""
        if line:
            out.append(line)
    if not has_dbl:
        out.append(b"DBL=" + dbl_text)
    out = [b"REQ=FIL", b"DEV=TRC", b"JOB=?"] + out
    if frame_name is not None and not has_fram:
        out.insert(0, b"FNAM=" + frame_name.encode("cp1252"))
    return b"".join(line + b"\r\n" for line in out)


def text_to_hex(data):
    return "".join(f"{b:02X}" for b in data)


def shaped_frame(r, supplier, pair, frame, tracer_type):
    """The frame with its traced shape, drill holes and edging (the
    captions are the translation keys themselves in these rows)."""
    def tr(key):
        return key
    material_text = r.raw("FRAMEMATERIAL") or ""
    materials = {tr("INPUT_CB0101"): "DRILLED", tr("INPUT_CB0102"): "METAL", tr("INPUT_CB0103"): "NYLOR",
                 tr("INPUT_CB0104"): "OPTYL", tr("INPUT_CB0105"): "PLASTIC"}
    frame.add(E("material", materials.get(material_text, "SPECIAL")))
    ordered = bool(r.raw("KBNUMMER"))
    if ordered:
        frame.add(E("commercialCode", r.raw("KBFASSUNG")))
    elif supplier not in ("BRAVIK", "NORVA"):
        frame.add(E("model", r.T("FASSUNGSNAME")))
    tracer = frame.add(E("shape")).add(E("tracerData"))
    tracer.add(E("tracerType", tracer_type))
    tracer.add(E("tracerVersion", "?"))
    name = r.T("FASSUNGSNAME")
    upload = upload_record(r.raw("TRACERBIN"), r.V("BOX_STEG"), name if name else None)
    tracer.add(E("binaries", text_to_hex(upload), format="OMA3.02"))
    tracer.add(E("adjustion", F(r.V("SIZECORR"), 2)))
    frame.add(E("boxWidth", r.N("BOX_A")))
    frame.add(E("boxHeight", r.N("BOX_B")))
    frame.add(E("distanceBetweenLenses", r.N("BOX_STEG")))
    if material_text == tr("INPUT_CB0101"):
        def text(col):
            value = r.raw(col)
            if value is None:
                return ""
            return value.strip().replace(",", ".", 1) if isinstance(value, str) else r.N(col)

        def number(col):
            try:
                return float(text(col))
            except ValueError:
                return 0.0
        negate = supplier in ("BRAVIK", "NORVA")
        for s, side in (("R", "RIGHT"), ("L", "LEFT")):
            holes = [n for n in range(1, 7) if number(f"DP{n}_{s}_X") != 0]
            if not holes:
                continue
            group = frame.add(E("drillHoles", side=side))
            for n in holes:
                hole = group.add(E("cDrillHole"))

                def point(xcol, ycol):
                    x = number(xcol)
                    p = hole.add(E("point"))
                    p.add(E("x", F(-x if negate else x, 2)))
                    p.add(E("y", text(ycol)))
                point(f"DP{n}_{s}_X", f"DP{n}_{s}_Y")
                if number(f"DP{n}_{s}_X1") != 0:
                    point(f"DP{n}_{s}_X1", f"DP{n}_{s}_Y1")
                hole.add(E("diameterHole", text(f"DP{n}_{s}_DM")))
    if r.V("RINKLINATION") >= 0:
        frame.add(E("pantoscopicAngle", F(r.V("RINKLINATION"), 1)))
    if r.V("RWRAP") >= 0:
        frame.add(E("frameBowAngle", F(r.V("RWRAP"), 1)))

    edging_type = r.raw("EDGINGTYPE") or ""
    attrs = {}
    if edging_type == tr("INPUT_CB0201"):
        attrs["edgingType"] = "NONE"
    elif edging_type == tr("INPUT_CB0202"):
        attrs["edgingType"] = "ONSHAPE"
    if ordered:
        attrs["edgingType"] = "ORDEREDFRAME"
    edging = pair.add(E("edging", **attrs))
    bevel = edging.add(E("bevel"))
    bevel_type = r.raw("BEVELTYPE") or ""
    bevel.add(E("type", "FLAT" if bevel_type == tr("INPUT_CB0402")
                else "GROOVED" if bevel_type == tr("INPUT_CB0403") else "BEVEL"))
    value, postype = r.T("EDGINGPOSTYPEVALUE"), r.T("EDGINGPOSTYPE")
    if value == "0" or postype == tr("INPUT_CB0501"):
        bevel.add(E("position", "0", posType="AUTO"))
    if value == tr("INPUT_CB0601"):
        bevel.add(E("position", F(r.V("RGRAVANG"), 2) if r.V("RGRAVANG") != 0 else "0", posType="FRONT"))
    if value == tr("INPUT_CB0602"):
        bevel.add(E("position", "0", posType="BACK"))
    relation = {"INPUT_CB0603": ("30", "0.3"), "INPUT_CB0604": ("40", "0.4"), "INPUT_CB0605": ("50", "0.5"),
                "INPUT_CB0606": ("60", "0.6"), "INPUT_CB0607": ("70", "0.7")}
    for key, texts in relation.items():
        if value == tr(key):
            bevel.add(E("position", texts[0] if supplier in ("NORVA", "BRAVIK") else texts[1],
                        posType="RELATION"))
    if material_text == tr("INPUT_CB0103"):
        for element, col in (("grooveDepth", "GROOVEDEPTH"), ("grooveWidth", "GROOVEWIDTH")):
            text = r.N(col)
            if text:
                bevel.add(E(element, text))
    edging.add(E("polish", "false" if r.P("EDGINGPOLISH") == "0" else "true"))
    chamfer = r.T("EDGINGCHAMFER")
    chamfers = {tr("INPUT_CB0302"): "FRONT", tr("INPUT_CB0303"): "BACK", tr("INPUT_CB0304"): "BOTH"}
    if chamfer == tr("INPUT_CB0301"):
        pass
    elif chamfer in chamfers:
        edging.add(E("chamfer", "MEDIUM", position=chamfers[chamfer]))
    else:
        edging.add(E("chamfer", "THIN"))


def item_of(r, supplier, options, tracer_type="Unknown"):
    def option(side, n):
        code = r.T(side + "GLASCODE")
        return code != "" and n in options.get(code, [])

    item = E("item")
    remark = ("TAN=" + r.T("TANCODE") + ";") if r.T("TANCODE") else ""
    remark += r.T("BEMERKUNG")
    if remark:
        item.add(E("remark", remark))
    if r.T("LIEFERKUNDE"):
        parties = item.add(E("parties", role="SHIPTO"))
        parties.add(E("id", r.T("LIEFERKUNDE")))
    if r.T("KOMMNR"):
        ref = (r.T("KOMMNR"), r.T("KOMMTEXT"))
    elif r.T("KOMMTEXT"):
        ref = (r.T("KOMMTEXT"), r.T("AUFTNR"))
    else:
        ref = (r.T("AUFTNR"), r.T("KOMMTEXT"))
    item.add(E("referenceNo", ref[0]))
    item.add(E("referenceText", ref[1]))
    if supplier == "NORVA":
        item.add(E("manufacturer", "ZD"))
    elif supplier == "BRAVIK":
        item.add(E("manufacturer", "TQVZG"))

    def rx(parent, s, full):
        rxd = parent.add(E("rxData"))
        rxd.add(E("sphere", "0" if r.V(s + "SPHAERE") >= 50 else r.N(s + "SPHAERE")))
        if r.V(s + "ZYLINDER") != 0 and r.V(s + "SPHAERE") < 50:
            cyl = rxd.add(E("cylinder"))
            cyl.add(E("power", r.N(s + "ZYLINDER")))
            axis = r.P(s + "ACHSE")
            cyl.add(E("axis", axis if axis.strip() else "0"))
        if not full:
            return
        if r.V(s + "ADDITION") != 0:
            rxd.add(E("addition", r.N(s + "ADDITION")))
        for p in ("P1_", "P2_"):
            if r.V(s + p + "WERT") != 0 and r.T(s + p + "CODE") == "P":
                prism = rxd.add(E("prism"))
                prism.add(E("power", r.N(s + p + "WERT")))
                prism.add(E("base", r.P(s + p + "ACHSE")))

    lenses = 0
    if round(r.V("RRANDDICKE") * 100) == 9999:
        stock = item.add(E("stockLens", quantity=r.N("RMITTENDIC"), side="UNDEFINED"))
        stock.add(E("commercialCode", r.P("RGLASCODE")))
        rx(stock, "R", False)
        dia = stock.add(E("diameter"))
        dia.add(E("physical", r.P("RDURCHM")[:2]))
        return item, 1

    pair = item.add(E("pair"))
    patient = pair.add(E("patient"))
    patient.add(E("id", ""))
    name = r.T("KOMMTEXT2") or r.T("KOMMTEXT")
    if r.T("KOMMNR"):
        name = name.replace(r.T("KOMMNR"), "")
    patient.add(E("name", name.strip()))
    if r.V("RINDPD") > 0 and r.V("LINDPD") > 0 and option("R", 22):
        patient.add(E("interpupillaryDistanceRight", r.N("RINDPD")))
        patient.add(E("interpupillaryDistanceLeft", r.N("LINDPD")))
    for s, side in (("R", "RIGHT"), ("L", "LEFT")):
        if not r.T(s + "GLASCODE"):
            continue
        lens = pair.add(E("lens", side=side, balancingLens="true" if r.V(s + "SPHAERE") == 93 else "false",
                          virtualLens="false", quantity="1"))
        lens.add(E("commercialCode", r.P(s + "GLASCODE")))
        rx(lens, s, True)
        if r.T(s + "FARBCODE"):
            colour = lens.add(E("coating", coatingType="COLOR"))
            colour.add(E("commercialCode", r.P(s + "FARBCODE")[:3]))
            if r.T(s + "FARBZUSAT"):
                colour.add(E("colorName", r.T(s + "FARBZUSAT")))
        for n in range(1, 7):
            if r.T(f"{s}ZU{n}"):
                other = lens.add(E("coating", coatingType="OTHER"))
                other.add(E("commercialCode", r.P(f"{s}ZU{n}")))
        cen = lens.add(E("centration"))
        cen.add(E("monocularCentrationDistance", r.N("PD_" + s) or "0", reference="FAR"))
        cen.add(E("height", r.N("H_" + s) or "0", reference="FAR", referenceHeight="OVERBOX"))
        if r.V(s + "HSA") > 0 and option(s, 10):
            cen.add(E("backVertexDistance", F(r.V(s + "HSA"), 1), rxDataNeedRecalculation="false"))
        geo = lens.add(E("geometry"))
        dia = geo.add(E("diameter"))
        first, second = r.P(s + "DURCHM"), r.P(s + "DURCHM2")
        try:
            second_number = int(second.strip())
        except ValueError:
            second_number = 0
        if first.strip() == "opt":
            dia.add(E("physical", second[0:2]))
            if second[2:4].strip():
                dia.add(E("optical", second[2:4]))
        elif second_number != 0:
            dia.add(E("physical", second[0:2]))
            dia.add(E("encoded", first[0:2]))
        else:
            dia.add(E("physical", first[0:2]))
            if first[2:4].strip():
                dia.add(E("optical", first[2:4]))
        if r.V(s + "P1_WERT") != 0 and r.T(s + "P1_CODE") == "D":
            dec = geo.add(E("decentration"))
            dec.add(E("length", r.N(s + "P1_WERT")))
            dec.add(E("direction", r.P(s + "P1_ACHSE")))
        if r.V(s + "RANDDICKE") != 0:
            geo.add(E("thickness", r.N(s + "RANDDICKE"), reference="EDGE"))
        elif r.V(s + "MITTENDIC") != 0:
            geo.add(E("thickness", r.N(s + "MITTENDIC"), reference="CENTER"))
        if r.V(s + "KURVE") != 0:
            curve = geo.add(E("curve"))
            curve.add(E("baseCurve", r.N(s + "KURVE")))
        if r.P(s + "IMITTE").strip() and r.V(s + "IMITTE") != -1 and option(s, 65):
            geo.add(E("inset", r.N(s + "IMITTE")))
        if r.V(s + "PROGLEN") not in (0, -1) and option(s, 110):
            geo.add(E("progressionLength", r.N(s + "PROGLEN")))
        if r.T("INITIALEN"):
            lens.add(E("engraving", r.T("INITIALEN")))
        exp = lens.add(E("experimental"))
        for element, col in (("remarkProduction", s + "FARBZUSAT"), ("ImportedFromSoftware", "IMPORTEDFROM"),
                             ("ShapeDataSource", "FASSUNGSNAME")):
            if r.T(col):
                exp.add(E(element, r.T(col)))
        exp.add(E("ZK4ConnectOrderNr", r.T("AUFTNR")))
        lenses += 1
    near_side = "R" if r.T("RGLASCODE") else "L"
    if r.V(near_side + "INAEHE") > 0 and option(near_side, 212):
        patient.add(E("nearObjectDistance", r.N(near_side + "INAEHE")))
    if r.T("TRACERBIN") or r.V("RINKLINATION") >= 0 or r.V("RWRAP") >= 0:
        frame = pair.add(E("frame", quantity="0"))
        if not r.T("TRACERBIN"):
            frame.add(E("material", "SPECIAL"))
            # the right lens decides, the left one when there is no right lens
            if r.V("RINKLINATION") >= 0 and option(near_side, 31):
                frame.add(E("pantoscopicAngle", F(r.V("RINKLINATION"), 1)))
            if r.V("RWRAP") >= 0 and option(near_side, 40):
                frame.add(E("frameBowAngle", F(r.V("RWRAP"), 1)))
        else:
            shaped_frame(r, supplier, pair, frame, tracer_type)
    for flag in ("thicknessMatching", "weightMatching", "prismMatching", "baseMatching"):
        pair.add(E(flag, "false"))
    if r.T("GOODSPARTS"):
        multiple = item.add(E("multiplePair"))
        multiple.add(E("referenceNo", r.P("GOODSPARTS")))
        multiple.add(E("referenceCountNo", "1"))
    return item, lenses


def document(case, data):
    h = data["header"]
    root = E("b2bRezod")
    header = root.add(E("header", msgType="ORDER", msgState="NEW", testIndicator="false"))
    header.add(E("customersOrderId", h["customer"]))
    header.add(E("distributorsOrderId", h["customer"]))
    stamps = header.add(E("timeStamps"))
    stamps.add(E("dateTime", "MASKED", step="CREATE"))
    parties = header.add(E("orderParties", role="ORIGINATOR"))
    parties.add(E("id", h["customer"]))
    for typeof in ("ORIGINATOR", "SENDER"):
        software = header.add(E("software", typeOf=typeof))
        software.add(E("name", "ZK4Connect"))
        software.add(E("version", h["buildDate"]))
    catalog = header.add(E("productCatalog"))
    catalog.add(E("name", "sf6"))
    catalog.add(E("release", h["release"]))
    header.add(E("portalOrderId", h["customer"]))
    items = root.add(E("items"))
    item, _ = item_of(Row(case["row"], data["widths"]), case["supplier"], data["options"],
                      h.get("tracerType", "Unknown"))
    items.add(item)
    env = root.add(E("experimental")).add(E("environment"))
    for name in ("COMPUTERNAME", "CLIENTNAME", "USERNAME"):
        env.add(E(name, "MASKED"))
    return '<?xml version="1.0" encoding="utf-8"?>\n' + root.xml() + "\n"


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "shape":
        # shape WIDTH HEIGHT POINTS [SIDES [VALUES|all [nodbl]]]: a stored ellipse for a row's TRACERBIN
        args = sys.argv[2:]
        print(stored_ellipse(float(args[0]), float(args[1]), int(args[2]), args[3] if len(args) > 3 else "RL",
                             int(args[4]) if len(args) > 4 and args[4] != "all" else None, not (len(args) > 5 and args[5] == "nodbl")))
        return
    if len(sys.argv) > 1 and sys.argv[1] == "upload":
        # upload STORED DBL [FRAME_NAME]: the binaries text of a stored shape
        name = sys.argv[4] if len(sys.argv) > 4 else None
        print(text_to_hex(upload_record(sys.argv[2], float(sys.argv[3]), name)))
        return
    with open(os.path.join(HERE, "order-rows.json"), encoding="utf-8") as f:
        data = json.load(f)
    os.makedirs(os.path.join(HERE, "golden"), exist_ok=True)
    for case in data["cases"]:
        with open(os.path.join(HERE, "golden", case["name"] + ".xml"), "w", encoding="utf-8") as out:
            out.write(document(case, data))


if __name__ == "__main__":
    main()
