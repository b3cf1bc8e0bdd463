"""The rows of the fault matrix: each prepares a Row, runs the program and checks its end state."""
import datetime
import io
import ipaddress
import os
import re
import socket
import stat
import zipfile

from fault_row import RowSkipped, check, digest

try:
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import ec
    from cryptography.x509.oid import NameOID
except ImportError:  # only the TLS rows need it
    x509 = None

MANIFEST = "https://127.0.0.1:{port}/files/pelvoro2/files.json"


def exc(message):
    return "Exception: " + message


def download_failed(name, failure):
    return ["Download hatası: " + failure, "İndirme başarısız: " + name]


# -- certificates for the TLS rows --------------------------------------------------------------

def certificate(r, file_name, *, self_signed=False, expired=False, host=None):
    if x509 is None:
        raise RowSkipped("the Python module cryptography is not installed")
    key = ec.generate_private_key(ec.SECP256R1())
    with open(os.path.join(r.tmp, "ca.key"), "rb") as f:
        ca_key = serialization.load_pem_private_key(f.read(), None)
    with open(os.path.join(r.tmp, "ca.pem"), "rb") as f:
        ca = x509.load_pem_x509_certificate(f.read())
    now = datetime.datetime.now(datetime.timezone.utc)
    subject = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, host or "127.0.0.1")])
    names = [x509.DNSName(host)] if host else [x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]
    start, end = (now - datetime.timedelta(days=10), now - datetime.timedelta(days=1)) \
        if expired else (now - datetime.timedelta(days=1), now + datetime.timedelta(days=1))
    builder = (x509.CertificateBuilder().subject_name(subject)
               .issuer_name(subject if self_signed else ca.subject)
               .public_key(key.public_key()).serial_number(x509.random_serial_number())
               .not_valid_before(start).not_valid_after(end)
               .add_extension(x509.SubjectAlternativeName(names), critical=False))
    cert = builder.sign(key if self_signed else ca_key, hashes.SHA256())
    paths = (os.path.join(r.tmp, file_name + ".pem"), os.path.join(r.tmp, file_name + ".key"))
    with open(paths[0], "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(paths[1], "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))
    return paths


# -- archives -----------------------------------------------------------------------------------

def archive(members):
    """A zip archive of (name, data, symlink target or None) members, names stored as given."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        for name, data, link in members:
            info = zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0))
            info.create_system = 3
            if link:
                info.external_attr = (stat.S_IFLNK | 0o777) << 16
                data = link.encode()
            else:
                info.external_attr = (stat.S_IFREG | 0o644) << 16
            z.writestr(info, data)
    return buffer.getvalue()


def replace_archive(r, data):
    with open(os.path.join(r.app, "paket.zip"), "wb") as f:
        f.write(data)
    r.find("paket.zip")["fileSize"] = len(data)


# -- rows -----------------------------------------------------------------------------------------

def run_dialog(r, failure, before=(), wait_limit=None, **start):
    r.populate()
    if r.server is None:
        r.start_server()
    r.start_program(**start)
    r.expect_dialog(failure, before, wait_limit=wait_limit)
    r.check_files()


def connection_refused(r):
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    r.start_server()
    run_dialog(r, "Connection refused", manifest_url=MANIFEST.replace("{port}", str(port)))


def tls_row(**kind):
    def row(r):
        r.start_server(certificate(r, "bad", **kind))
        run_dialog(r, TLS_TEXTS[next(iter(kind))])
    return row


TLS_TEXTS = {"expired": "SSL handshake failed: The certificate has expired",
             "self_signed": "SSL handshake failed: The certificate is self-signed, and untrusted",
             "host": "SSL handshake failed: The host name did not match any of the valid hosts for this certificate"}


def manifest_status(code):
    def row(r):
        r.manifest_path += "&status=%d" % code
        run_dialog(r, exc("Sunucu yapılandırma için %d yanıtı döndürdü." % code))
    return row


def manifest_body(body, failure):
    def row(r):
        r.manifest = body
        run_dialog(r, exc(failure))
    return row


def manifest_huge(r):
    r.manifest_path = "/stream/%d" % (1 << 30)
    run_dialog(r, exc("Yapılandırma dosyası 64 MiB sınırını aşıyor; indirme durduruldu."))


def redirect_loop(r):
    r.manifest_path = "/loop"
    run_dialog(r, "Too many redirects")


def other_os(r):
    r.manifest_os = "windows"
    run_dialog(r, exc("linux için yapılandırma bulunamadı."))


def download_fault(query, failure, name="core.dat"):
    def row(r):
        e = r.find(name)
        e["url"] += ("&" if "?" in e["url"] else "?") + query
        text = failure(e) if callable(failure) else failure
        before = download_failed(name, text) if not text.startswith("Exception: " + name) else ()
        run_dialog(r, text, before)
    return row


# -- time limits: no byte for 30 s ends a request ---------------------------------------------

LIMIT = 30.0
TIMED_OUT = "Bağlantı zaman aşımına uğradı: "


def check_limit(r, start, end, before=0.0):
    """The limit ran its full 30 s (a coarse timer fires early) and not much longer; `before`:
    seconds that pass between `start` and the start of the limit."""
    seconds = r.seconds_between(start, end) - before
    print("%.3f s from %r to %r" % (seconds, start, end))
    check(LIMIT <= seconds <= LIMIT + 10, "%r came %.3f s after %r" % (end, seconds, start))


# A download is tried four times in all, with pauses of about 1, 2 and 4 s (a quarter either way).
RETRIES = 3
PAUSES = 7.0 * 1.25


def download_timed_out(query):
    """A download whose head (headdelay) or body (stall) stops coming: each try runs the full
    limit, then the run fails after the last."""
    def row(r):
        r.find("core.dat")["url"] += "?" + query
        failure = exc(TIMED_OUT + "core.dat")
        run_dialog(r, failure, download_failed("core.dat", failure),
                   wait_limit=(RETRIES + 1) * LIMIT + PAUSES + 15)
        # The first try may start before the file's turn (downloads run ahead); the second
        # starts after the first retry's line and its pause of at least 0.75 s.
        retry = "Yeniden deneniyor (%d/3): core.dat — " + TIMED_OUT + "core.dat"
        check_limit(r, retry % 1, retry % 2, before=0.75)
        asked = [path for path in r.requests() if query in path]
        check(len(asked) == RETRIES + 1, "core.dat was asked for %d times" % len(asked))
    return row


def silent_listener(r):
    """A port that takes TCP connections (the kernel completes them) but never says a word."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    r.cleanups.append(listener.close)
    return listener.getsockname()[1]


def manifest_timed_out(stage):
    def row(r):
        start = stage(r) or {}
        failure = exc(TIMED_OUT + "files.json")
        run_dialog(r, failure, wait_limit=LIMIT + 15, **start)
        check_limit(r, "Yapılandırma alınıyor...", "HATA: " + failure)
    return row


def manifest_head_never(r):
    r.manifest_path += "&headdelay=600"


def manifest_tls_silent(r):
    return {"manifest_url": MANIFEST.replace("{port}", str(silent_listener(r)))}


def size_mismatch(received):
    return lambda e: exc("%s boyut uyuşmazlığı. Beklenen: %d, Alınan: %d"
                         % (e["name"], e["fileSize"], received(e)))


def body_past_size(r):
    # A 10-byte entry, a body of 50 MiB without Content-Length: cut off at the first byte past 10.
    e = r.find("core.dat")
    e.update(fileSize=10, url="https://127.0.0.1:{port}/zeros/%d?nolength=1" % (50 << 20))
    pattern = re.compile(re.escape(exc("core.dat boyut uyuşmazlığı. Beklenen: 10, Alınan: "))
                         + r"(\d+)")
    run_dialog(r, pattern, ["İndiriliyor: core.dat"])
    received = int(pattern.fullmatch(r.dialog_text()).group(1))
    check(received < 1 << 20, "%d bytes received for a 10-byte entry" % received)
    written = sum(os.path.getsize(os.path.join(folder, name))
                  for folder, _, names in os.walk(r.workdir) for name in names
                  if os.path.isfile(os.path.join(folder, name)))
    check(written < 1 << 20, "%d bytes in the work directory" % written)


def length_not_size(r):
    # 50 MiB announced for a 200,000-byte entry, then the body stops: refused on the head.
    r.find("core.dat")["url"] += "?length=%d&stall=1000" % (50 << 20)
    run_dialog(r, exc("core.dat boyut uyuşmazlığı. Beklenen: 200000, Alınan: %d" % (50 << 20)),
               ["İndiriliyor: core.dat"])


def page_404(r):
    e = r.find("core.dat")
    e["url"] = "https://127.0.0.1:{port}/html404"
    run_dialog(r, size_mismatch(lambda e: 49)(e))


def slow_body(r):
    r.add_file("yavaş/parça.bin", os.urandom(3000))
    r.entries[-1]["url"] += "?rate=600"  # five seconds of trickling, a piece every 0.25 s
    r.populate()
    r.start_server()
    r.start_program()
    r.expect_success()
    r.check_files()


def target_not_replaceable(r):
    # An entry whose target is a folder of the user's, full of files: refused before the request.
    r.add_file("kişisel", b"dosya\n")
    os.remove(os.path.join(r.app, "kişisel"))
    r.entries[-1]["url"] = "https://127.0.0.1:{port}/files/app/pelvoro2?folder=1"
    r.entries[-1]["fileSize"] = os.path.getsize(os.path.join(r.app, "pelvoro2"))
    target = os.path.join(r.workdir, "kişisel")
    failure = exc("Hedef bir klasör, dosyayla değiştirilemez: " + target)
    run_dialog(r, failure, ["İndiriliyor: kişisel"] + download_failed("kişisel", failure))
    asked = [path for path in r.requests() if "folder=1" in path]
    check(not asked, "the server was asked for the folder's file: %s" % asked)


def read_only_workdir(r):
    r.mount({})
    r.populate()
    r.remount_read_only()
    r.start_server()
    r.start_program()
    parts = os.path.join(r.workdir, ".updater", "parts")
    r.expect_dialog(re.compile(re.escape("Read-only file system: " + parts + "/") + "[0-9a-f]{32}\\.part"),
                    logged=False)
    r.check_files()


def disk_full(r):
    # Free space is checked before the download: a 3 MiB entry on a 1 MiB disk is not started.
    r.mount({"size": "1m"})
    r.add_file("büyük.bin", os.urandom(3 << 20))
    pattern = re.compile(re.escape(exc("Diskte yeterli boş alan yok: büyük.bin için %d bayt "
                                       "gerekli, " % (3 << 20))) + r"\d+ bayt boş\.")
    run_dialog(r, pattern, ["İndiriliyor: büyük.bin", lambda shown: "Download hatası: " + shown,
                            "İndirme başarısız: büyük.bin"])
    asked = [path for path in r.requests() if "b%C3%BCy%C3%BCk" in path or "büyük" in path]
    check(not asked, "the file was requested although it cannot fit: %s" % asked)


def bad_gzip(r):
    # "Content-Encoding: gzip" over a body that is not gzip, ended by the connection's close:
    # the decoding failure is reported (zlib's words after the colon), not as a short body.
    r.find("core.dat")["url"] += "?encoding=gzip&nolength=1"
    run_dialog(r, re.compile(re.escape(exc("core.dat içeriği çözülemedi (Content-Encoding: gzip): "))
                             + r"(?!.*boyut uyuşmazlığı).+", re.S),
               [lambda shown: "Download hatası: " + shown, "İndirme başarısız: core.dat"])


# -- plain http: only a SHA-256 makes an unencrypted download acceptable ----------------------

def plain_manifest(r):
    url = ("http://127.0.0.1:%d/files/pelvoro2/files.json?ctype=application/json"
           % r.start_plain_server())
    run_dialog(r, exc("Yapılandırma yalnızca https adresinden alınır: " + url), manifest_url=url)


def plain_entry(hashed):
    def row(r):
        e = r.find("pelvoro2")
        e["url"] = "http://127.0.0.1:%d/files/app/pelvoro2" % r.start_plain_server()
        if not hashed:
            run_dialog(r, exc("Şifrelenmemiş http adresi SHA-256 özeti olmadan kabul edilmez: "
                              "pelvoro2 (%s)" % e["url"]))
            check("/files/app/pelvoro2" not in r.requests(), "the executable was downloaded")
            return
        e["sha256"] = digest(os.path.join(r.app, "pelvoro2"))
        r.populate()
        r.start_server()
        r.start_program()
        r.expect_success()
        r.check_files()
        check(os.path.exists(os.path.join(r.workdir, "launched.txt")), "nothing was launched")
    return row


def hostile_entry(path, name, problem, url=None):
    def row(r):
        r.entries.insert(0, {"name": name, "fileSize": 6, "path": path,
                             "url": url or "https://127.0.0.1:{port}/files/app/pelvoro2"})
        run_dialog(r, exc('Güvenli olmayan dosya yolu reddedildi: %s (path: "%s", %s). '
                          "Dosyalar çalışma klasörünün dışına yazılamaz."
                          % (name, path, problem)))
    return row


def file_url(r):
    r.entries.insert(0, {"name": "escaped.txt", "fileSize": 6, "path": "",
                         "url": "file://" + os.path.join(r.tmp, "ca.pem")})
    run_dialog(r, exc("Geçersiz indirme adresi reddedildi: escaped.txt (file://%s). "
                      "Yalnızca http ve https adresleri indirilir." % os.path.join(r.tmp, "ca.pem")))


def hostile_archive(members, failure):
    """The expansion refuses what would leave the folder, and says so; nothing gets out."""
    def row(r):
        replace_archive(r, archive(members(r)))
        run_dialog(r, failure(r))
    return row


def corrupt_archive(r):
    replace_archive(r, os.urandom(4096))
    run_dialog(r, exc("Zip açma başarısız: zip arşivi değil ya da bozuk: merkezi dizinin sonu "
                      "bulunamadı"))


OUTSIDE = "dışarı\n".encode()

ROWS = {
    "connection_refused": connection_refused,
    "tls_expired": tls_row(expired=True),
    "tls_self_signed": tls_row(self_signed=True),
    "tls_wrong_host": tls_row(host="pelvoro.invalid"),
    "manifest_404": manifest_status(404),
    "manifest_500": manifest_status(500),
    "manifest_empty": manifest_body(b"", "Geçersiz yapılandırma: JSON sözdizimi hatası (bayt 1)."),
    "manifest_invalid_json": manifest_body(b'{"osFileList": [',
                                           "Geçersiz yapılandırma: JSON sözdizimi hatası (bayt 17)."),
    "manifest_1gib": manifest_huge,
    "manifest_redirect_loop": redirect_loop,
    "manifest_other_os": other_os,
    "download_dropped": download_fault("truncate=100000", "Connection closed"),
    "download_late_head": download_timed_out("headdelay=45"),
    "download_stalled_body": download_timed_out("stall=1000"),
    "manifest_head_never": manifest_timed_out(manifest_head_never),
    "manifest_tls_silent": manifest_timed_out(manifest_tls_silent),
    "download_slow_body": slow_body,
    "download_404_page": page_404,
    "download_length_short": download_fault(
        "length=150000", size_mismatch(lambda e: 150000)),
    # A length other than the listed size is refused before the body comes.
    "download_length_long": download_fault("length=250000", size_mismatch(lambda e: 250000)),
    "download_past_size": body_past_size,
    "download_length_not_size": length_not_size,
    "download_bad_gzip": bad_gzip,
    "manifest_plain_http": plain_manifest,
    "entry_plain_http": plain_entry(hashed=False),
    "entry_plain_http_hashed": plain_entry(hashed=True),
    "target_not_replaceable": target_not_replaceable,
    "workdir_read_only": read_only_workdir,
    "workdir_disk_full": disk_full,
    "entry_dotdot_path": hostile_entry("../../..", "escaped.txt", "'..' bileşeni içeriyor"),
    "entry_dotdot_name": hostile_entry("", "..", "'..' bileşeni içeriyor"),
    "entry_absolute_path": hostile_entry("/tmp", "escaped.txt", "mutlak yol"),
    "entry_backslash_dotdot": hostile_entry("veri\\..\\..\\..", "escaped.txt",
                                            "'..' bileşeni içeriyor"),
    "entry_empty_component": hostile_entry("veri//alt", "escaped.txt", "boş bir bileşen içeriyor"),
    "entry_file_url": file_url,
    "archive_dotdot": hostile_archive(
        lambda r: [("../../../../escaped.txt", OUTSIDE, None)],
        lambda r: exc('Zip açma başarısız: Güvenli olmayan dosya yolu reddedildi: escaped.txt '
                      '(path: "../../../..", \'..\' bileşeni içeriyor). Dosyalar çalışma '
                      "klasörünün dışına yazılamaz.")),
    "archive_absolute": hostile_archive(
        lambda r: [(r.escapes[1], OUTSIDE, None)],
        lambda r: re.compile(re.escape(exc("Zip açma başarısız: Güvenli olmayan dosya yolu "
                                           "reddedildi: ")) + ".*mutlak yol.*")),
    # Refused whole, before its first member is written.
    "archive_symlink": hostile_archive(
        lambda r: [("bağ", b"", r.tmp), ("bağ/escaped.txt", OUTSIDE, None),
                   ("kaçış.txt", b"", r.escapes[1]), ("kaçış.txt", OUTSIDE, None)],
        lambda r: exc('Zip açma başarısız: "bağ" bir sembolik bağlantı; bağlantı içeren '
                      "arşivler açılmaz.")),
    "archive_corrupt": corrupt_archive,
}

# Rows that show a fault of the program; kept out of the test suite until it is mended.
KNOWN_FAULTS = {}
