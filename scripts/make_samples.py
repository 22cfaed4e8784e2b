#!/usr/bin/env python3
"""Writes the demo statements of suppldata/samples: one household's year 2026.

Thomas and Anna Becker from Leipzig: his DKB current account, his Volksbank account for saving
and the car, her Sparkasse current account, their joint household account as a SEPA camt.052
report, and a cash book of what he paid in cash. The same seed always gives the same files.

    scripts/make_samples.py [--out DIR] [--seed N]
"""

import argparse
import datetime as dt
import io
import random
import zipfile
from dataclasses import dataclass
from pathlib import Path
from xml.sax.saxutils import escape

YEAR = 2026
THOMAS = "Thomas Becker"
ANNA = "Anna Becker"
BOTH = "Thomas und Anna Becker"
IBAN_DKB = "DE27120300001056789012"
IBAN_SPARKASSE = "DE64860555921100456789"
IBAN_JOINT = "DE58860950000123456789"
IBAN_VOLKSBANK = "DE71860956040301234567"
IBAN_ING = "DE89500105170648489890"


@dataclass
class Booking:
    day: dt.date
    kind: str          # the bank's booking kind, e.g. "Lastschrift"
    party: str         # the other side: payee or payer
    purpose: str
    cents: int         # signed, income positive
    iban: str = ""
    bic: str = ""
    creditor_id: str = ""
    mandate: str = ""


def days_of_month(month: int) -> int:
    following = dt.date(YEAR + (month == 12), month % 12 + 1, 1)
    return (following - dt.date(YEAR, month, 1)).days


def workday(day: dt.date) -> dt.date:
    """Banks book on workdays: a weekend date moves to the Monday after."""
    while day.weekday() >= 5:
        day += dt.timedelta(days=1)
    return day


def random_day(rng: random.Random, month: int, first: int = 1, last: int | None = None) -> dt.date:
    last = last or days_of_month(month)
    return dt.date(YEAR, month, rng.randint(first, last))


def cents(rng: random.Random, low: float, high: float) -> int:
    return rng.randint(round(low * 100), round(high * 100))


MONTH_NAMES = ["Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September",
               "Oktober", "November", "Dezember"]
HOLIDAY = (dt.date(YEAR, 8, 8), dt.date(YEAR, 8, 22))


def on_holiday(day: dt.date) -> bool:
    return HOLIDAY[0] <= day <= HOLIDAY[1]


def home_days(rng: random.Random, month: int, fewest: int, most: int):
    """Days of the month for a random number of bookings, leaving out those of the holiday."""
    for _ in range(rng.randint(fewest, most)):
        day = random_day(rng, month)
        if not on_holiday(day):
            yield day


# Thomas: DKB current account

def thomas_bookings(rng: random.Random) -> list[Booking]:
    rows: list[Booking] = []
    for month in range(1, 13):
        name = MONTH_NAMES[month - 1]
        salary = 348_650 + (85_000 if month == 11 else 0)
        rows.append(Booking(workday(dt.date(YEAR, month, 27)), "Gutschrift", "Softwarehaus Leipzig GmbH",
                            f"Lohn/Gehalt {month:02d}/{YEAR} PersNr. 20417"
                            + (" inkl. Weihnachtsgeld" if month == 11 else ""),
                            salary, "DE12860400000210987600", "COBADEFFXXX"))
        rows.append(Booking(workday(dt.date(YEAR, month, 1)), "Überweisung", BOTH,
                            f"Einzahlung Gemeinschaftskonto {name}", -140_000, IBAN_JOINT, "GENODEF1LVB"))
        rows.append(Booking(workday(dt.date(YEAR, month, 2)), "Überweisung", THOMAS,
                            f"Umbuchung Sparrate {name}", -25_000, IBAN_VOLKSBANK, "GENODEF1LVB"))
        rows.append(Booking(workday(dt.date(YEAR, month, 3)), "Lastschrift", "congstar",
                            f"Mobilfunk Rechnung {month:02d}/{YEAR} Kd-Nr. 4471203", -1_500,
                            "DE91500700100093820000", "DEUTDEFFXXX", "DE34ZZZ00000184433", "CG-4471203"))
        rows.append(Booking(workday(dt.date(YEAR, month, 15)), "Lastschrift", "Spotify AB",
                            "Spotify Premium Family", -1_799, "DE65100700000500111100", "DEUTDEBBXXX",
                            "DE12ZZZ00001234567", "SPOT-88120"))
        rows.append(Booking(workday(dt.date(YEAR, month, 2)), "Lastschrift", "Urban Sports GmbH",
                            f"Mitgliedschaft {name} M-55812", -4_900, "DE87100900001234500000", "BEVODEBBXXX",
                            "DE47ZZZ00000321123", "USC-55812"))
        if month in (1, 7):
            rows.append(Booking(workday(dt.date(YEAR, month, 5)), "Lastschrift", "HUK-COBURG Versicherung",
                                "Kfz-Versicherung L-TB 1907 Halbjahresbeitrag", -31_245,
                                "DE37783400910001234500", "COBADEFFXXX", "DE64ZZZ00000000817", "HUK-7781"))
        if month == 4:
            rows.append(Booking(dt.date(YEAR, 4, 14), "Lastschrift", "Bundeskasse",
                                "Kfz-Steuer L-TB 1907", -12_800, "DE38860000000086001040", "MARKDEF1860"))
        for day in home_days(rng, month, 3, 5):
            station = rng.choice(["Aral Station Leipzig-Plagwitz", "Shell Leipzig Jahnallee",
                                  "TotalEnergies Markkleeberg"])
            rows.append(Booking(day, "Kartenzahlung", station, f"Tanken {day:%d.%m.%Y} Debitk. 4",
                                -cents(rng, 45, 85)))
        for day in home_days(rng, month, 2, 3):
            place = rng.choice(["Restaurant Gohliser Schlösschen", "Pizzeria Da Toni Leipzig",
                                "Café Grundmann", "Imbiss Leipziger Allerlei"])
            rows.append(Booking(day, "Kartenzahlung", place, f"Debitk. 4 {day:%d.%m.%Y}", -cents(rng, 9, 68)))
        for _ in range(rng.randint(1, 3)):
            day = random_day(rng, month)
            rows.append(Booking(day, "Lastschrift", "Amazon EU S.a.r.l.",
                                f"AMZN Mktp DE 302-{rng.randint(1_000_000, 9_999_999)}",
                                -cents(rng, 12, 140), "DE94300308800013320000", "TUBDDEDDXXX",
                                "DE24ZZZ00000561652", f"AMZ{rng.randint(100000, 999999)}"))
        for day in home_days(rng, month, 2, 3):
            rows.append(Booking(day, "Bargeldauszahlung", "Geldautomat Sparkasse Leipzig",
                                f"Bargeldauszahlung GA NR0073{rng.randint(10, 99)} {day:%d.%m.%Y}",
                                -rng.choice([5_000, 10_000, 10_000, 15_000, 20_000])))
        for day in home_days(rng, month, 1, 3):
            rows.append(Booking(day, "Kartenzahlung", rng.choice(["REWE Markt GmbH Leipzig", "EDEKA Oertel"]),
                                f"Debitk. 4 {day:%d.%m.%Y}", -cents(rng, 8, 60)))
        if month in (3, 6, 10):
            rows.append(Booking(random_day(rng, month), "Kartenzahlung", "DB Vertrieb GmbH",
                                "Fahrkarte Leipzig Hbf - Berlin Hbf", -cents(rng, 29, 79)))
        if month in (5, 12):
            rows.append(Booking(random_day(rng, month), "Gutschrift", ANNA, "Umbuchung Anteil Geschenke",
                                rng.choice([5_000, 7_500]), IBAN_SPARKASSE, "WELADE8LXXX"))
    rows += italy_holiday(rng)
    return rows


def italy_holiday(rng: random.Random) -> list[Booking]:
    """Two weeks by car at Lake Garda and in Tuscany, paid by card abroad."""
    start, end = HOLIDAY
    rows = [
        Booking(dt.date(YEAR, 3, 2), "Kartenzahlung", "Booking.com", "Hotel Bellavista Riva del Garda Anzahlung",
                -42_000),
        Booking(end, "Kartenzahlung", "Hotel Bellavista//Riva del Garda/IT",
                "Hotel Restzahlung 7 Naechte", -86_450),
        Booking(end - dt.timedelta(days=1), "Kartenzahlung", "Booking.com",
                "Agriturismo Il Poggio Siena Ferienwohnung", -74_200),
        Booking(dt.date(YEAR, 8, 14), "Kartenzahlung", "Camping Lago di Garda//Torbole/IT", "Stellplatz Fahrraeder",
                -3_600),
        Booking(dt.date(YEAR, 8, 9), "Kartenzahlung", "Kurtaxe Comune di Riva del Garda//IT", "Tassa di soggiorno",
                -2_800),
        Booking(dt.date(YEAR, 8, 16), "Kartenzahlung", "Kurtaxe Comune di Siena//IT", "Tassa di soggiorno",
                -2_400),
        Booking(dt.date(YEAR, 8, 12), "Kartenzahlung", "Funivia Malcesine Monte Baldo//IT",
                "Bergbahn Berg- und Talfahrt", -8_200),
    ]
    day = start
    while day <= end:
        if rng.random() < 0.7:
            place = rng.choice(["Ristorante Pizzeria Al Porto//Riva del Garda/IT",
                                "Trattoria La Vecchia Siena//Siena/IT", "Pizzeria Bella Napoli//Arco/IT",
                                "Café Gelateria Cremeria//Torbole/IT", "Ristorante Pizzeria del Ponte//Firenze/IT"])
            amount = cents(rng, 14, 96)
            rows.append(Booking(day, "Kartenzahlung", place, f"Debitk. 4 {day:%d.%m.%Y} EUR", -amount))
            rows.append(Booking(day, "Entgelt", "DKB AG", f"Auslandseinsatzentgelt Debitk. 4 {day:%d.%m.%Y}",
                                -max(1, round(amount * 0.0175))))
        if day.toordinal() % 4 == 0:
            station = rng.choice(["Esso Station//Verona/IT", "Shell//Bolzano/IT", "Esso Station//Poggibonsi/IT"])
            rows.append(Booking(day, "Kartenzahlung", station, f"Carburante Debitk. 4 {day:%d.%m.%Y}",
                                -cents(rng, 62, 94)))
        day += dt.timedelta(days=1)
    for day, toll in ((start, 2_870), (end, 3_140)):
        rows.append(Booking(day, "Kartenzahlung", "Autostrade per l'Italia//IT", "Pedaggio autostradale",
                            -toll))
    return rows


# Anna: Sparkasse current account

def anna_bookings(rng: random.Random) -> list[Booking]:
    rows: list[Booking] = []
    for month in range(1, 13):
        name = MONTH_NAMES[month - 1]
        rows.append(Booking(workday(dt.date(YEAR, month, 28) if month != 2 else dt.date(YEAR, 2, 26)), "GUTSCHRIFT",
                            "Zahnarztpraxis Dr. Schäfer", f"Gehalt {name} {YEAR}", 198_420,
                            "DE02860555920012345678", "WELADE8LXXX"))
        rows.append(Booking(workday(dt.date(YEAR, month, 1)), "DAUERAUFTRAG", BOTH,
                            f"Einzahlung Gemeinschaftskonto {name}", -70_000, IBAN_JOINT, "GENODEF1LVB"))
        rows.append(Booking(workday(dt.date(YEAR, month, 1) + dt.timedelta(days=days_of_month(month) - 1)),
                            "ENTGELTABSCHLUSS", "Sparkasse Leipzig",
                            f"Kontoführungsgebühren {name} Entgelt Giro Komfort", -795))
        rows.append(Booking(workday(dt.date(YEAR, month, 16)), "LASTSCHRIFT", "Netflix International B.V.",
                            f"Netflix Monatsabo {name}", -1_399, "NL88INGB0001234567", "INGBNL2AXXX",
                            "NL93ZZZ332656790051", "NFX-10293"))
        for day in home_days(rng, month, 4, 6):
            shop = rng.choice(["Bäckerei Müller Gohlis", "Bäckerei Müller Gohlis", "Fleischerei Grätz",
                               "Wochenmarkt Leipzig Lindenau"])
            rows.append(Booking(day, "KARTENZAHLUNG", shop, f"{day:%Y-%m-%d}T08:{rng.randint(10, 59)} Debitk.1",
                                -cents(rng, 3, 19)))
        for day in home_days(rng, month, 2, 3):
            shop = rng.choice(["dm Fil. 1442 Leipzig", "Rossmann Drogeriemarkt 3021"])
            rows.append(Booking(day, "KARTENZAHLUNG", shop, f"{day:%Y-%m-%d} Debitk.1 Drogeriemarkt",
                                -cents(rng, 6, 48)))
        for day in home_days(rng, month, 1, 2):
            shop = rng.choice(["ALDI Nord Leipzig Zschocher", "EDEKA Nahkauf Gohlis", "LIDL Leipzig Karl-Heine"])
            rows.append(Booking(day, "KARTENZAHLUNG", shop, f"{day:%Y-%m-%d} Debitk.1", -cents(rng, 7, 55)))
        day = random_day(rng, month)
        if not on_holiday(day):
            rows.append(Booking(day, "BARGELDAUSZAHLUNG", "Sparkasse Leipzig",
                                f"Bargeldauszahlung GA NR00{rng.randint(1000, 9999)} BLZ86055592",
                                -rng.choice([5_000, 10_000])))
        if month % 2 == 0:
            rows.append(Booking(random_day(rng, month), "KARTENZAHLUNG", "Friseur Haarmonie Gohlis",
                                "Debitk.1 Haarschnitt", -cents(rng, 38, 64)))
        if month in (2, 4, 9, 11):
            rows.append(Booking(random_day(rng, month), "KARTENZAHLUNG", "Löwen-Apotheke Leipzig",
                                "Debitk.1", -cents(rng, 5, 32)))
        if month in (3, 5, 9, 10, 12):
            rows.append(Booking(random_day(rng, month), "LASTSCHRIFT", "Zalando SE",
                                f"Bestellung 10{rng.randint(1000000, 9999999)}", -cents(rng, 25, 120),
                                "DE86210700200123010101", "DEUTDEHH210", "DE21ZZZ00000711121", "ZAL-3309"))
        if month in (5, 12):
            rows.append(Booking(random_day(rng, month), "ÜBERWEISUNG", THOMAS, "Umbuchung Anteil Geschenke",
                                -rng.choice([5_000, 7_500]), IBAN_DKB, "BYLADEM1001"))
        if month == 6:
            rows.append(Booking(dt.date(YEAR, 6, 12), "GUTSCHRIFT", "Finanzamt Leipzig I",
                                "Einkommensteuer 2025 Erstattung", 61_230, "DE22860000000086001505", "MARKDEF1860"))
    return rows


# Thomas: Volksbank account for saving and the car

def savings_bookings(rng: random.Random) -> list[Booking]:
    rows: list[Booking] = []
    for month in range(1, 13):
        name = MONTH_NAMES[month - 1]
        second = workday(dt.date(YEAR, month, 2))
        rows.append(Booking(second, "Gutschrift", THOMAS, f"Umbuchung Sparrate {name}", 25_000, IBAN_DKB,
                            "BYLADEM1001"))
        rows.append(Booking(workday(dt.date(YEAR, month, 10)), "Lastschrift", "Wüstenrot Bausparkasse AG",
                            f"Bausparvertrag 6012345 Sparbeitrag {month:02d}/{YEAR}", -5_000,
                            "DE11604200000001234500", "WBAGDE61XXX"))
        rows.append(Booking(workday(dt.date(YEAR, month, 15)), "Lastschrift", "Union Investment Service Bank AG",
                            "Sparplan UniGlobal Depot 771234", -10_000, "DE21500604000000123400", "GENODEFFXXX"))
        if month % 3 == 0:
            last = dt.date(YEAR, month, days_of_month(month))
            rows.append(Booking(last, "Abschluss", "Volksbank Leipzig eG", "Habenzinsen Abschluss",
                                rng.randint(180, 420)))
            rows.append(Booking(last, "Abschluss", "Volksbank Leipzig eG", "Kontoführung Entgelt Quartal", -450))
        if month == 2:
            rows.append(Booking(dt.date(YEAR, 2, 3), "Lastschrift", "ADAC e.V.", "ADAC Plus-Mitgliedschaft 2026",
                                -9_400))
        if month == 10:
            rows.append(Booking(dt.date(YEAR, 10, 21), "Überweisung", "Autohaus Kühne Leipzig",
                                "Rechnung 26-1184 Inspektion und Bremsen", -48_760, "DE02860555920087654321",
                                "WELADE8LXXX"))
    return rows


def ing_bookings(rng: random.Random) -> list[Booking]:
    """Anna's travel and online-shopping account, exported in today's ING layout."""
    rows: list[Booking] = []
    for month in range(1, 13):
        name = MONTH_NAMES[month - 1]
        rows.append(Booking(workday(dt.date(YEAR, month, 1)), "Gutschrift", ANNA, f"Reisekasse {name}", 15_000,
                            IBAN_SPARKASSE))
        rows.append(Booking(random_day(rng, month), "Lastschrift", "VISA Online-Versand",
                            f"NR XXXX 4025 KAUFUMSATZ {month:02d}/{YEAR}", -cents(rng, 12, 90)))
        if month in (4, 8):
            rows.append(Booking(random_day(rng, month), "Lastschrift", "Deutsche Bahn Fernverkehr",
                                "Fahrkarte Leipzig-Hamburg", -cents(rng, 40, 120)))
        rows.append(Booking(workday(dt.date(YEAR, month, 20)), "Lastschrift", "Streaming Musik AB",
                            f"Abo {name} {YEAR}", -1_099))
    return rows


def write_ing(path: Path, rows: list[Booking]) -> None:
    rows = sorted(rows, key=lambda b: b.day, reverse=True)
    balance = 80_000 + sum(b.cents for b in rows)
    lines = [f"Umsatzanzeige;Datei erstellt am: 02.01.{YEAR + 1} 09:12", ";Letztes Update: aktuell", "",
             f"IBAN;{IBAN_ING}", "Kontoname;Girokonto", "Bank;ING", f"Kunde;{ANNA}",
             f"Zeitraum;01.01.{YEAR} - 31.12.{YEAR}", f"Saldo;{german_amount(balance)};EUR", "",
             "Sortierung;Datum absteigend", "",
             "In der CSV-Datei finden Sie alle bereits gebuchten Umsätze. "
             "Die vorgemerkten Umsätze werden nicht aufgenommen, auch wenn sie in Ihrem Internetbanking "
             "angezeigt werden.", "",
             "Buchung;Wertstellungsdatum;Auftraggeber/Empfänger;Buchungstext;Verwendungszweck;Betrag;Währung"]
    for b in rows:
        lines.append(";".join([f"{b.day:%d.%m.%Y}", f"{b.day:%d.%m.%Y}", b.party, b.kind, b.purpose,
                               german_amount(b.cents), "EUR"]))
    write_text(path, "\n".join(lines) + "\n", "utf-8")


# the joint household account (camt.052)

@dataclass
class Entry:
    booking: Booking
    codes: tuple[str, str, str]


def joint_entries(rng: random.Random) -> list[Entry]:
    credit = ("PMNT", "RCDT", "ESCT")
    transfer = ("PMNT", "ICDT", "ESCT")
    debit = ("PMNT", "IDDT", "ESDD")
    card = ("PMNT", "CCRD", "POSD")
    rows: list[Entry] = []
    for month in range(1, 13):
        name = MONTH_NAMES[month - 1]
        first = workday(dt.date(YEAR, month, 1))
        rows.append(Entry(Booking(first, "", THOMAS, f"Einzahlung Gemeinschaftskonto {name}", 140_000, IBAN_DKB),
                          credit))
        rows.append(Entry(Booking(first, "", ANNA, f"Einzahlung Gemeinschaftskonto {name}", 70_000, IBAN_SPARKASSE),
                          credit))
        rows.append(Entry(Booking(workday(dt.date(YEAR, month, 18)), "", "Familienkasse Sachsen",
                                  f"Kindergeld {month:02d}/{YEAR} KG-Nr. 215FK401881", 25_500), credit))
        rows.append(Entry(Booking(workday(dt.date(YEAR, month, 3)), "", "Wohnungsgenossenschaft Lindenau eG",
                                  f"Miete {name} Whg. 12 Karl-Heine-Str. 40 inkl. Nebenkosten", -112_000),
                          transfer))
        rows.append(Entry(Booking(workday(dt.date(YEAR, month, 5)), "", "Stadtwerke Leipzig GmbH",
                                  f"Abschlag Strom Gas {name} Vertrag 30018822", -13_800), debit))
        rows.append(Entry(Booking(workday(dt.date(YEAR, month, 10)), "", "Telekom Deutschland GmbH",
                                  f"Festnetz Internet Rechnung {month:02d}/{YEAR}", -4_495), debit))
        rows.append(Entry(Booking(workday(dt.date(YEAR, month, 6)), "", "Kita Sonnenblume Leipzig",
                                  f"Elternbeitrag {name} Lena Becker", -21_900), debit))
        if month % 3 == 1:
            rows.append(Entry(Booking(workday(dt.date(YEAR, month, 15)), "",
                                      "ARD ZDF Deutschlandradio Beitragsservice",
                                      "Rundfunkbeitrag Quartal Beitragsnr. 512 993 771", -5_508), debit))
        if month == 1:
            rows.append(Entry(Booking(dt.date(YEAR, 1, 12), "", "Allianz Versicherungs-AG",
                                      "Privathaftpflicht und Hausrat Jahresbeitrag", -24_372), debit))
        for day in home_days(rng, month, 5, 7):
            shop = rng.choice(["REWE Markt GmbH", "REWE Markt GmbH", "EDEKA Center Lindenau", "ALDI Nord Leipzig",
                               "Kaufland Leipzig-Lindenau", "Getränkemarkt Fuchs"])
            rows.append(Entry(Booking(day, "", shop, f"Einkauf {day:%d.%m.%Y} Karte 2", -cents(rng, 24, 145)),
                              card))
        if month in (4, 10):
            rows.append(Entry(Booking(random_day(rng, month), "", "IKEA Deutschland GmbH", "IKEA Leipzig Einkauf",
                                      -cents(rng, 80, 260)), card))
        if month == 9:
            rows.append(Entry(Booking(dt.date(YEAR, 9, 7), "", "Zahnarztpraxis Dr. Schäfer",
                                      "Rückzahlung Zahnreinigung Erstattung", 9_000), credit))
    for quarter_end in (3, 6, 9, 12):
        last = dt.date(YEAR, quarter_end, days_of_month(quarter_end))
        rows.append(Entry(Booking(last, "", BOTH, f"Abschluss Kontoführung {quarter_end // 3}. Quartal", -1_200),
                          ("ACMT", "OPCL", "ACCC")))
    return rows


# the cash book

def cash_payments(rng: random.Random) -> list[tuple[dt.date, str, int, str]]:
    """What Thomas paid from his cash withdrawals: date, text, amount (positive), category or ''."""
    choices = [("Wochenmarkt Gemüse", "Lebensmittel", 6, 22), ("Bäckerei Müller Brötchen", "", 3, 9),
               ("Eis essen mit Lena", "Restaurants &\nCafés", 5, 14),
               ("Flohmarkt Kinderkleidung", "Kleidung &\nSchuhe", 4, 25),
               ("Trinkgeld Friseur", "Friseur &\nKosmetik", 2, 5), ("Zeitung und Zeitschrift", "", 3, 8),
               ("Parkgebühr Innenstadt", "", 2, 6), ("Kita Ausflug Beitrag", "Kinderbetreuung", 5, 15)]
    rows = []
    for month in range(1, 13):
        for day in home_days(rng, month, 14, 18):
            text, category, low, high = rng.choice(choices)
            rows.append((day, text, cents(rng, low, high), category))
    return sorted(rows)


# writers

def german_amount(value: int, thousands: bool = True) -> str:
    sign = "-" if value < 0 else ""
    euros, rest = divmod(abs(value), 100)
    whole = f"{euros:,}".replace(",", ".") if thousands else str(euros)
    return f"{sign}{whole},{rest:02d}"


def quoted(fields: list[str]) -> str:
    return ";".join('"' + f.replace('"', '""') + '"' for f in fields)


def write_text(path: Path, text: str, encoding: str) -> None:
    path.write_bytes(text.encode(encoding))


def write_dkb(path: Path, rows: list[Booking]) -> None:
    rows = sorted(rows, key=lambda b: b.day, reverse=True)
    balance = 312_745 + sum(b.cents for b in rows)
    lines = [quoted(["Kontonummer:", f"{IBAN_DKB} / Girokonto"]) + ";", "",
             quoted(["Von:", f"01.01.{YEAR}"]) + ";", quoted(["Bis:", f"31.12.{YEAR}"]) + ";",
             quoted([f"Kontostand vom 31.12.{YEAR}:", f"{german_amount(balance)} EUR"]) + ";", "",
             quoted(["Buchungstag", "Wertstellung", "Buchungstext", "Auftraggeber / Begünstigter",
                     "Verwendungszweck", "Kontonummer", "BLZ", "Betrag (EUR)", "Gläubiger-ID", "Mandatsreferenz",
                     "Kundenreferenz"]) + ";"]
    for b in rows:
        lines.append(quoted([f"{b.day:%d.%m.%Y}", f"{b.day:%d.%m.%Y}", b.kind, b.party, b.purpose, b.iban,
                             b.bic, german_amount(b.cents), b.creditor_id, b.mandate, ""]) + ";")
    write_text(path, "\r\n".join(lines) + "\r\n", "iso-8859-15")


def write_sparkasse(path: Path, rows: list[Booking]) -> None:
    rows = sorted(rows, key=lambda b: b.day, reverse=True)
    lines = [quoted(["Auftragskonto", "Buchungstag", "Valutadatum", "Buchungstext", "Verwendungszweck",
                     "Beguenstigter/Zahlungspflichtiger", "Kontonummer", "BLZ", "Betrag", "Waehrung", "Info"])]
    for b in rows:
        lines.append(quoted([IBAN_SPARKASSE, f"{b.day:%d.%m.%y}", f"{b.day:%d.%m.%y}", b.kind, b.purpose,
                             b.party, b.iban, b.bic, german_amount(b.cents, thousands=False), "EUR",
                             "Umsatz gebucht"]))
    write_text(path, "\r\n".join(lines) + "\r\n", "iso-8859-15")


def balance_line(day: str, label: str, amount: int) -> str:
    return ";".join([f'"{day}"'] + [""] * 8 + [f'"{label}"', '"EUR"', f'"{german_amount(amount)}"', '"H"'])


def write_volksbank(path: Path, rows: list[Booking]) -> None:
    """Standard format 1 of the cooperative banks: sign column S/H, kind on the first line."""
    rows = sorted(rows, key=lambda b: b.day, reverse=True)
    closing = 1_250_000 + sum(b.cents for b in rows)
    lines = ['"Volksbank Leipzig eG";', '"Umsatzanzeige";', ";",
             quoted(["BLZ:", "86095604"]) + ';;' + quoted(["Datum:", f"31.12.{YEAR}"]),
             quoted(["Konto:", "301234567"]) + ';;' + quoted(["Uhrzeit:", "18:30:00"]),
             quoted(["Abfrage von:", THOMAS]) + ';;' + quoted(["Kontoinhaber:", THOMAS]), ";",
             quoted(["Zeitraum:", "von:", f"01.01.{YEAR}", "bis:", f"31.12.{YEAR}"]),
             quoted(["Betrag in Euro:", "von:", " ", "bis:", " "]),
             quoted(["Sortiert nach:", "Buchungstag", "absteigend"]), ";", ";",
             quoted(["Buchungstag", "Valuta", "Auftraggeber/Zahlungsempfänger", "Empfänger/Zahlungspflichtiger",
                     "Konto-Nr.", "IBAN", "BLZ", "BIC", "Vorgang/Verwendungszweck", "Kundenreferenz", "Währung",
                     "Umsatz", " "])]
    for b in rows:
        lines.append(quoted([f"{b.day:%d.%m.%Y}", f"{b.day:%d.%m.%Y}", THOMAS, b.party, "", b.iban, "", b.bic,
                             f"{b.kind}\n{b.purpose}", "", "EUR", german_amount(abs(b.cents)),
                             "H" if b.cents > 0 else "S"]))
    lines += [";", balance_line(f"01.01.{YEAR}", "Anfangssaldo", 1_250_000),
              balance_line(f"31.12.{YEAR}", "Endsaldo", closing)]
    write_text(path, "\r\n".join(lines) + "\r\n", "iso-8859-15")


def xml_text(tag: str, text: str) -> str:
    return f"<{tag}>{escape(text)}</{tag}>"


def camt_entry(entry: Entry, number: int) -> str:
    b = entry.booking
    domain, family, sub_family = entry.codes
    code = (f"<BkTxCd><Domn><Cd>{domain}</Cd><Fmly><Cd>{family}</Cd><SubFmlyCd>{sub_family}</SubFmlyCd>"
            "</Fmly></Domn></BkTxCd>")
    incoming = b.cents > 0
    debtor, creditor = (b.party, BOTH) if incoming else (BOTH, b.party)
    parties = f"<Dbtr><Pty>{xml_text('Nm', debtor)}</Pty></Dbtr>"
    if domain != "ACMT":
        parties += f"<Cdtr><Pty>{xml_text('Nm', creditor)}</Pty></Cdtr>"
    return (f"      <Ntry>\n"
            f"        <Amt Ccy=\"EUR\">{abs(b.cents) // 100}.{abs(b.cents) % 100:02d}</Amt>\n"
            f"        <CdtDbtInd>{'CRDT' if incoming else 'DBIT'}</CdtDbtInd>\n"
            f"        <Sts><Cd>BOOK</Cd></Sts>\n"
            f"        <BookgDt><Dt>{b.day:%Y-%m-%d}</Dt></BookgDt>\n"
            f"        <ValDt><Dt>{b.day:%Y-%m-%d}</Dt></ValDt>\n"
            f"        <AcctSvcrRef>{b.day:%Y%m%d}{number:08d}</AcctSvcrRef>\n"
            f"        {code}\n"
            f"        <NtryDtls><TxDtls>{code}<RltdPties>{parties}</RltdPties>"
            f"<RmtInf>{xml_text('Ustrd', b.purpose)}</RmtInf></TxDtls></NtryDtls>\n"
            f"      </Ntry>\n")


def write_camt(path: Path, entries: list[Entry]) -> None:
    entries = sorted(entries, key=lambda e: e.booking.day)
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n',
           '<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.052.001.08">\n',
           f"  <BkToCstmrAcctRpt>\n    <GrpHdr><MsgId>CAMT052-{YEAR}-12-31-0001</MsgId>"
           f"<CreDtTm>{YEAR}-12-31T20:00:00+01:00</CreDtTm></GrpHdr>\n"]
    number = 0
    for month in range(1, 13):
        last = days_of_month(month)
        out.append(f"    <Rpt>\n      <Id>{YEAR}-{month:02d}</Id><ElctrncSeqNb>{month}</ElctrncSeqNb>"
                   f"<CreDtTm>{YEAR}-{month:02d}-{last}T20:00:00+01:00</CreDtTm>\n"
                   f"      <Acct><Id><IBAN>{IBAN_JOINT}</IBAN></Id><Ccy>EUR</Ccy>"
                   f"<Ownr>{xml_text('Nm', BOTH)}</Ownr>"
                   "<Svcr><FinInstnId><BICFI>GENODEF1LVB</BICFI></FinInstnId></Svcr></Acct>\n")
        for entry in entries:
            if entry.booking.day.month == month:
                number += 1
                out.append(camt_entry(entry, number))
        out.append("    </Rpt>\n")
    out.append("  </BkToCstmrAcctRpt>\n</Document>\n")
    write_text(path, "".join(out), "utf-8")


def excel_serial(day: dt.date) -> int:
    return (day - dt.date(1899, 12, 30)).days


def inline_cell(ref: str, text: str) -> str:
    return f'<c r="{ref}" t="inlineStr"><is><t xml:space="preserve">{escape(text)}</t></is></c>'


def write_cashbook(path: Path, payments: list[tuple[dt.date, str, int, str]]) -> None:
    """A one-sheet workbook "Haushaltsbuch" as a spreadsheet program would save it."""
    header = ["Datum", "Beschreibung", "Betrag", "Kategorie", "Konto", "Bargeldkategorie"]
    rows = ['<row r="1">' + "".join(inline_cell(f"{col}1", h) for col, h in zip("ABCDEF", header)) + "</row>"]
    for n, (day, text, amount, category) in enumerate(payments, start=2):
        cells = [f'<c r="A{n}" s="1"><v>{excel_serial(day)}</v></c>', inline_cell(f"B{n}", text),
                 f'<c r="C{n}" s="2"><v>{amount // 100}.{amount % 100:02d}</v></c>']
        if category:
            cells.append(inline_cell(f"D{n}", category))
        cells += [inline_cell(f"E{n}", "DKB Girokonto"), inline_cell(f"F{n}", "Bargeld")]
        rows.append(f'<row r="{n}">' + "".join(cells) + "</row>")
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    pkg = "http://schemas.openxmlformats.org/package/2006/relationships"
    parts = {
        "[Content_Types].xml":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/xl/workbook.xml" '
            'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
            '<Override PartName="/xl/worksheets/sheet1.xml" '
            'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
            '<Override PartName="/xl/styles.xml" '
            'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>',
        "_rels/.rels":
            f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="{pkg}">'
            f'<Relationship Id="rId1" Type="{rel}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml":
            f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook xmlns="{main}" xmlns:r="{rel}">'
            '<sheets><sheet name="Haushaltsbuch" sheetId="1" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels":
            f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="{pkg}">'
            f'<Relationship Id="rId1" Type="{rel}/worksheet" Target="worksheets/sheet1.xml"/>'
            f'<Relationship Id="rId2" Type="{rel}/styles" Target="styles.xml"/></Relationships>',
        "xl/styles.xml":
            f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<styleSheet xmlns="{main}">'
            '<numFmts count="1"><numFmt numFmtId="164" formatCode="DD.MM.YYYY"/></numFmts>'
            '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
            '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
            '<borders count="1"><border/></borders>'
            '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
            '<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
            '<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
            '<xf numFmtId="4" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>'
            '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
            '</styleSheet>',
        "xl/worksheets/sheet1.xml":
            f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns="{main}">'
            f'<sheetData>{"".join(rows)}</sheetData></worksheet>',
    }
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, content in parts.items():
            info = zipfile.ZipInfo(name, date_time=(YEAR, 12, 31, 0, 0, 0))  # fixed, so the bytes never change
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, content.encode("utf-8"))
    path.write_bytes(buffer.getvalue())


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=Path, default=Path(__file__).resolve().parent.parent / "suppldata" / "samples")
    parser.add_argument("--seed", type=int, default=2026)
    args = parser.parse_args()
    args.out.mkdir(parents=True, exist_ok=True)
    rng = random.Random(args.seed)
    write_dkb(args.out / "dkb_giro_2026.csv", thomas_bookings(rng))
    write_sparkasse(args.out / "sparkasse_giro_2026.csv", anna_bookings(rng))
    write_volksbank(args.out / "volksbank_giro_2026.csv", savings_bookings(rng))
    write_camt(args.out / "gemeinschaftskonto_camt052_2026.xml", joint_entries(rng))
    write_cashbook(args.out / "haushaltsbuch_2026.xlsx", cash_payments(rng))
    write_ing(args.out / "ing_reisekonto_2026.csv", ing_bookings(rng))  # today's layout, drawn last
    for path in sorted(args.out.iterdir()):
        print(path)


if __name__ == "__main__":
    main()
