#!/usr/bin/env python3
"""A small RESO Web API (OData) listing service over HTTPS for the fetch tests: homes in the
Data Dictionary's names, a page at a time with @odata.nextLink, a token endpoint for the
client-credentials grant, and the failures a real service has, chosen by the path's first part.

    feed_server.py CERT KEY PORT_FILE LOG_FILE

It listens on a free port of 127.0.0.1 and writes the port to PORT_FILE once it listens; each
request's path and query go to LOG_FILE, one a line (never the Authorization header)."""
import http.server
import json
import ssl
import sys
import time
import urllib.parse

HOMES = 250
PAGE = 100
GRANT = {"client_id": "kestrova", "client_secret": "s3cret-of-the-office"}
GRANTED_TOKEN = "granted-token-7Q2"
FILE_TOKEN = "file-token-123"
AREAS = ["141", "142", "150"]
HEATING = [["Forced Air", "Natural Gas"], ["Heat Pump"], ["Radiant"], ["Baseboard", "Electric"]]
LOTS = [["Corner Lot"], ["Wooded", "View"], [], ["Cul-De-Sac"]]
TERMS = ["Cash, Conventional", "FHA", "VA, Cash", ""]
# The Retry-After that the first answer of page 1 (a 429) gives, by mode.
RETRY_AFTER = {
    "busy": "1",
    "busypast": "Wed, 21 Oct 2015 07:28:00 GMT",
    "busyjunk": "soon, please",
    "busylong": "86400",
    "busyfar": "Fri, 01 Jan 2100 00:00:00 GMT",
    "busylater": "120",
}


def home(number):
    """Home `number` (from 1), the same on every run."""
    return {
        "ListingKey": "AMES%04d" % number,
        "StandardStatus": "Active",
        "ListPrice": 90000 + number * 1250,
        "MLSAreaMajor": AREAS[number % 3],
        "City": "Ames",
        "PostalCode": "50010",
        "StreetNumber": str(100 + number),
        "StreetName": "Lincoln",
        "StreetSuffix": "Way",
        "BedroomsTotal": 2 + number % 3,
        "BathroomsFull": 1 + number % 2,
        "BathroomsHalf": number % 2,
        "LivingArea": 900 + number * 7,
        "GarageSpaces": number % 3,
        "LotSizeSquareFeet": 6000 + number * 10,
        "Heating": HEATING[number % 4],
        "LotFeatures": LOTS[number % 4],
        "ListingTerms": TERMS[number % 4],
        "YearBuilt": 1950 + number % 60,
        "PublicRemarks": "Home %d of the Ames test feed, near the campus." % number,
        "Media": [{"MediaURL": "https://example.invalid/%d.jpg" % number}],
    }


def page_body(mode, base, number, select):
    """Page `number` (from 1) of the feed: its records (only the $select names) and the link to
    the next page."""
    homes = [home(n) for n in range(1 + (number - 1) * PAGE, min(HOMES, number * PAGE) + 1)]
    names = [name for name in select.split(",") if name]
    records = [{k: v for k, v in h.items() if k in names} for h in homes] if names else homes
    body = {"@odata.context": base + "/$metadata#Property", "value": records}
    if mode == "empty":
        body["value"] = []
        body["@odata.nextLink"] = "%s/empty/Property?page=%d" % (base, number + 1)
    elif mode == "loop" and number == 2:
        body["@odata.nextLink"] = "%s/loop/Property?page=2&$select=%s" % (
            base, urllib.parse.quote(select, safe=","))
    elif mode == "offsite":
        body["@odata.nextLink"] = "https://elsewhere.invalid/Property?page=2"
    elif number * PAGE < HOMES:
        body["@odata.nextLink"] = "%s/%s/Property?page=%d&$select=%s" % (
            base, mode, number + 1, urllib.parse.quote(select, safe=","))
    return json.dumps(body).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    counts = {}

    def log_message(self, *args):
        pass

    def send(self, status, body=b"", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def send_slowly(self, body, mode):
        """Page 1 as a hung service sends it (drip: 8 bytes every 2 s) or as an honest slow link
        does (slow: the first byte after 3 s, then 1 KiB a second for 5 KiB, then the rest)."""
        if mode == "slow":
            time.sleep(3)
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.flush()
        size, pause, slow_part = (8, 2, len(body)) if mode == "drip" else (1024, 1, 5 * 1024)
        sent = 0
        try:
            while sent < slow_part:
                self.wfile.write(body[sent:sent + size])
                self.wfile.flush()
                sent += size
                time.sleep(pause)
            self.wfile.write(body[sent:])
        except OSError:
            self.close_connection = True

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        form = dict(urllib.parse.parse_qsl(self.rfile.read(length).decode()))
        self.server.log("POST " + self.path + " grant_type=" + form.get("grant_type", ""))
        if self.path != "/token" or form.get("grant_type") != "client_credentials":
            return self.send(400, b'{"error":"unsupported_grant_type"}')
        if any(form.get(k) != v for k, v in GRANT.items()):
            return self.send(401, b'{"error":"invalid_client"}')
        self.send(200, json.dumps({"access_token": GRANTED_TOKEN, "token_type": "Bearer",
                                   "expires_in": 3600}).encode())

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        parts = url.path.strip("/").split("/")
        mode = parts[0]
        self.server.log("GET " + urllib.parse.unquote(self.path))
        number = int(query.get("page", "1"))
        count = Handler.counts[(mode, number)] = Handler.counts.get((mode, number), 0) + 1
        auth = self.headers.get("Authorization", "")
        wanted = {"grant": GRANTED_TOKEN}.get(mode, FILE_TOKEN)
        if mode in ("grant", "ok") and auth != "Bearer " + wanted:
            return self.send(401, b'{"error":{"code":"401","message":"no valid token"}}')
        if mode == "unauthorized":
            return self.send(401, b'{"error":{"code":"401","message":"token expired"}}')
        if mode == "forbidden":
            return self.send(403, b'{"error":{"code":"403","message":"not licensed"}}')
        if mode in RETRY_AFTER and number == 1 and count == 1:
            return self.send(429, b"{}", [("Retry-After", RETRY_AFTER[mode])])
        if mode == "busyforever":
            return self.send(503, b"{}", [("Retry-After", "0")])
        if mode == "failing" and number == 2:
            return self.send(500, b'{"error":{"code":"500","message":"database down"}}')
        body = page_body(mode, self.server.base, number, query.get("$select", ""))
        if mode == "cut" and number == 2:
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            self.connection.close()
            return
        if mode in ("drip", "slow") and number == 1:
            return self.send_slowly(body, mode)
        if mode == "broken" and number == 2:
            body = body[:-40] + b',,"value"]'
        if mode == "html":
            body = b"<html><body>Service down for maintenance</body></html>"
        self.send(200, body)


class Server(http.server.ThreadingHTTPServer):
    def log(self, line):
        with open(self.log_file, "a") as log:
            log.write(line + "\n")


def main():
    cert, key, port_file, log_file = sys.argv[1:5]
    server = Server(("127.0.0.1", 0), Handler)
    server.log_file = log_file
    server.base = "https://127.0.0.1:%d" % server.server_address[1]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(port_file + ".new", "w") as out:
        out.write(str(server.server_address[1]))
    import os
    os.rename(port_file + ".new", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
