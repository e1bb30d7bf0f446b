#!/usr/bin/env python3
"""Writes the expected order document of every row of order-rows.json into
golden/<name>.xml, following the filling rules of the sending run's order
document (rows without a traced shape). Run it again after changing the
rows; the C++ test compares its documents with these after canonical form,
the time stamp and the environment masked."""

import json
import os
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


def item_of(r, supplier, options):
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
        frame.add(E("material", "SPECIAL"))
        # the right lens decides, the left one when there is no right lens
        if r.V("RINKLINATION") >= 0 and option(near_side, 31):
            frame.add(E("pantoscopicAngle", F(r.V("RINKLINATION"), 1)))
        if r.V("RWRAP") >= 0 and option(near_side, 40):
            frame.add(E("frameBowAngle", F(r.V("RWRAP"), 1)))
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
    item, _ = item_of(Row(case["row"], data["widths"]), case["supplier"], data["options"])
    items.add(item)
    env = root.add(E("experimental")).add(E("environment"))
    for name in ("COMPUTERNAME", "CLIENTNAME", "USERNAME"):
        env.add(E(name, "MASKED"))
    return '<?xml version="1.0" encoding="utf-8"?>\n' + root.xml() + "\n"


def main():
    with open(os.path.join(HERE, "order-rows.json"), encoding="utf-8") as f:
        data = json.load(f)
    os.makedirs(os.path.join(HERE, "golden"), exist_ok=True)
    for case in data["cases"]:
        with open(os.path.join(HERE, "golden", case["name"] + ".xml"), "w", encoding="utf-8") as out:
            out.write(document(case, data))


if __name__ == "__main__":
    main()
