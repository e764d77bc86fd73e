#!/usr/bin/env python3
# The generated inputs of the builder's output check (builder_outputs.sh): large CSV files of
# awkward cells, good and bad, and listing feeds as JSON, the same bytes on every run.
#
#   builder_inputs.py DIR
import json
import random
import sys
from pathlib import Path

AREAS = ["121", "123", "124", "141", "142", "143", "144", "145", "146", "147", "148", "149",
         "150", "151", "152", "155", "156"]
HEAT = ["Gas", "Elect", "Oil", "Wood", ""]
LOTS = ["Busline", "Corner", "Culdsac", "Golfcse", "Hilly", "View", ""]
TERMS = ["FHA", "Conv", "Cash", "VA", ""]
STREETS = ["Alberta St", "Belmont St", "Café Lane", "Übergasse", "Ñandú Way", "Straße 9",
           "O'Neil Ave", "Elm, Oak & Pine", 'The "Big" Road', "Fir\tTree Ct"]
CITIES = ["Portland", "Gresham", "Beaverton", "Zürich", "Sandy", "Montréal", ""]
# Texts a spreadsheet would take for a formula, texts already guarded, characters the PC
# character set has and lacks, quotes, commas and line breaks inside a cell.
NOTES = ["=SUM(A1:A9)", "+1 555 0100", "-42", "@home", "\tleading tab", "'quoted already",
         "''two apostrophes", "Bright bungalow, \"move-in\" ready", "line one\nline two",
         "carriage\rreturn", "naïve café über £5 ½ acre", "snow ☃ and 日本語 and emoji 🏠",
         "trailing blanks   ", "   leading blanks", "", "x" * 60, "semi;colon|pipe"]
OWN_COLUMNS = ["price", "area", "streetNumber", "streetPrefix", "streetName", "city", "bedrooms",
               "baths", "squareFeet", "garageSize", "lotArea", "heatType", "lotDescriptionA",
               "financing1", "notes1", "notes2", "yearBuilt", "numberOfAcres"]


def quoted(cell):
    if any(c in cell for c in ',"\n\r') or cell != cell.strip():
        return '"' + cell.replace('"', '""') + '"'
    return cell


def own_row(rng, number):
    return [
        str(rng.randrange(20000, 2500000)),
        rng.choice(AREAS),
        str(rng.randrange(1, 99999)),
        rng.choice(["NE", "SE", "NW", "SW", "N", ""]),
        rng.choice(STREETS),
        rng.choice(CITIES),
        str(rng.randrange(0, 7)),
        rng.choice(["1", "1.5", "2", "2.5", "3", "4", ""]),
        str(rng.randrange(400, 9000)),
        str(rng.randrange(0, 5)),
        str(rng.randrange(0, 900000)),
        rng.choice(HEAT),
        rng.choice(LOTS),
        rng.choice(TERMS),
        rng.choice(NOTES),
        f"home {number} " + rng.choice(NOTES),
        str(rng.randrange(1880, 2025)),
        rng.choice(["", "0.25", "1", "12.5"]),
    ]


# Rows that are refused, each in its own way.
BAD_ROWS = [
    ["not a price"] + [""] * 17,
    ["125000", "999"] + [""] * 16,
    ["125000", "141", "12", "NE", "Elm", "Portland", "three"] + [""] * 11,
    ["125000", "141"] + [""] * 20,
    ["-5", "141"] + [""] * 16,
    ["125000", "141", "", "", "", "", "", "7.5"] + [""] * 10,
    ["125000", "141", "", "", "", "", "", "", "", "", "", "Steam"] + [""] * 6,
    ["125000", "141", "", "", "", "", "", "", "", "", "", "", "", "", "\xff\xfe bad bytes"] +
    [""] * 3,
    ["125000", "141", "", "", "", "", "", "", "", "", "", "", "", "", "y" * 80] + [""] * 3,
]


def write_csv(path, rows, line_end="\n", byte_order_mark=False):
    with open(path, "wb") as out:
        if byte_order_mark:
            out.write(b"\xef\xbb\xbf")
        for row in rows:
            if row is None:
                out.write(line_end.encode())
                continue
            text = ",".join(quoted(cell) for cell in row) + line_end
            out.write(text.encode("utf-8", "surrogateescape"))


def big_csv(rng, homes, bad_every=0):
    rows = [OWN_COLUMNS]
    for number in range(1, homes + 1):
        if number % 997 == 0:
            rows.append(None)  # a blank line
        if bad_every and number % bad_every == 0:
            row = list(rng.choice(BAD_ROWS))
            rows.append([cell.encode("latin-1").decode("utf-8", "surrogateescape")
                         if "\xff" in cell else cell for cell in row])
            continue
        rows.append(own_row(rng, number))
    return rows


MAPPED_COLUMNS = ["MLS #", "List Price", "Beds", "Full Baths", "Half Baths", "SqFt",
                  "Garage Spaces", "Lot Size (sq ft)", "Lot Acres", "St #", "Dir", "Street",
                  "Suffix", "City", "ZIP", "Heating", "Lot Features", "Terms", "Remarks"]


def mapped_row(rng, number, good):
    return [
        str(number),
        rng.choice(["$325,000", "289000", "1,250,000", "$99,999.00", "410000"]),
        str(rng.randrange(0, 7)),
        str(rng.randrange(0, 4)),
        str(rng.randrange(0, 3)),
        rng.choice(["1850", "960", "2,400", ""]),
        str(rng.randrange(0, 5)),
        rng.choice(["5000", "", "43,560"]),
        rng.choice(["", "0.25", "3", "25"]),
        str(rng.randrange(1, 9999)),
        rng.choice(["NE", "SE", ""]),
        rng.choice(["Alberta", "Belmont", "Café", "Ñandú"]),
        rng.choice(["St", "Ave", ""]),
        rng.choice(["Portland", "Gresham", "Beaverton", "Nowhere"]),
        rng.choice(["97211", "97214"] if good else ["97211", "97214", "97999", ""]),
        rng.choice(["Forced Air, Natural Gas", "Radiant", "Heat Pump", "Wood Stove", ""]),
        rng.choice(["Corner Lot, Level", "Cul-De-Sac, Greenbelt", "View", ""]),
        rng.choice(["Cash, Conventional, FHA", "VA Loan", "Owner Will Carry", ""]),
        rng.choice(NOTES) * rng.randrange(1, 4),
    ]


def reso_record(rng, number):
    record = {
        "ListingKey": f"K{number}",
        "ListPrice": rng.choice([325000, 289000.0, 2.89e5, 1250000, 99999.0]),
        "MLSAreaMajor": rng.choice(AREAS + [None]),
        "City": rng.choice(["Portland", "Gresham", "Zürich", None]),
        "PostalCode": rng.choice(["97211", "97214"]),
        "BedroomsTotal": rng.randrange(0, 7),
        "BathroomsFull": rng.randrange(0, 4),
        "BathroomsHalf": rng.randrange(0, 3),
        "LivingArea": rng.randrange(400, 9000),
        "LotSizeAcres": rng.choice([0.25, 1, 12.5, None]),
        "StreetNumber": str(rng.randrange(1, 99999)),
        "StreetDirPrefix": rng.choice(["NE", "SE", None]),
        "StreetName": rng.choice(STREETS),
        "StreetSuffix": rng.choice(["St", "Ave"]),
        "Heating": rng.choice([["Forced Air", "Natural Gas"], "Radiant", [], ["Heat Pump"]]),
        "LotFeatures": rng.choice([["Corner Lot", "Level"], [], ["View"]]),
        "ListingTerms": rng.choice(["Cash, Conventional, FHA", "VA Loan", ""]),
        "YearBuilt": rng.randrange(1880, 2025),
        "PublicRemarks": rng.choice(NOTES),
        "Media": [{"MediaURL": "https://example.com/a.jpg"}],
    }
    if number % 7 == 0:
        del record["MLSAreaMajor"]
    return record


def write_pages(path, records, per_page, bad_at=None):
    with open(path, "w", encoding="utf-8") as out:
        for start in range(0, len(records), per_page):
            page = records[start:start + per_page]
            document = {"@odata.context": "$metadata#Property", "value": page}
            if start + per_page < len(records):
                document["@odata.nextLink"] = f"https://example.com/Property?$skip={start}"
            text = json.dumps(document, ensure_ascii=start % 2 == 0)
            if bad_at is not None and start <= bad_at < start + per_page:
                text = text.replace('"ListPrice": ', '"ListPrice": "a lot", "Other": ', 1)
            out.write(text + "\n")


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    rng = random.Random(20240305)
    write_csv(out / "big.csv", big_csv(rng, 30000))
    write_csv(out / "big-crlf.csv", big_csv(rng, 12000), line_end="\r\n", byte_order_mark=True)
    write_csv(out / "big-bad.csv", big_csv(rng, 30000, bad_every=211))
    write_csv(out / "too-many.csv", big_csv(rng, 32800))
    for name, good in (("mapped.csv", True), ("mapped-bad.csv", False)):
        write_csv(out / name, [MAPPED_COLUMNS] +
                  [mapped_row(rng, number, good) for number in range(1, 20001)])
    records = [reso_record(rng, number) for number in range(1, 8001)]
    write_pages(out / "feed.json", records, 500)
    write_pages(out / "feed-bad.json", records, 500, bad_at=4321)
    with open(out / "feed.jsonl", "w", encoding="utf-8") as lines:
        for record in records[:3000]:
            lines.write(json.dumps(record, ensure_ascii=False) + "\n")
    with open(out / "feed-array.json", "w", encoding="utf-8") as array:
        json.dump(records[:2000], array, indent=1)
    with open(out / "feed-broken.json", "w", encoding="utf-8") as broken:
        broken.write(json.dumps({"value": records[:50]})[:-400])


main()
