"""Rows about signed manifests and the start of the installed version without the server.

SIGNED_ROWS run the test program that trusts two minisign keys, "old" and "new", and starts the
installed version when the server cannot be reached (tests/e2e/CMakeLists.txt builds it and makes
the keys with the real minisign; PELVORO_SIGNING_KEYS names their folder, which also holds a
third key, "other", that the program does not trust). The rows sign with the real minisign too.
OFFLINE_OFF_ROWS run the ordinary program, which keeps failing when the server is away."""
import os
import re
import signal
import subprocess

from fault_row import check, tree
from fault_rows import exc, run_dialog

DONE = "Güncelleme tamamlandı! Başlatılıyor..."
UNREACHABLE = "Sunucuya ulaşılamadı: Connection refused"
OFFLINE_STARTING = "Sunucuya ulaşılamadı; kurulu sürüm başlatılıyor..."
OFFLINE_STARTED = "Kurulu sürüm başlatıldı (sunucuya ulaşılamadı)."


def keys_folder():
    return os.environ["PELVORO_SIGNING_KEYS"]


def key_id(key):
    with open(os.path.join(keys_folder(), key + ".pub"), encoding="ascii") as f:
        return f.readline().split()[-1]


def manifest_file(r):
    return os.path.join(r.srv, "pelvoro2", "files.json")


def sign(r, key="new", legacy=False, comment=None):
    """Signs the served manifest with the real minisign: prehashed unless `legacy`, with its own
    trusted comment unless one is given."""
    command = ["minisign", "-S", "-s", os.path.join(keys_folder(), key + ".key"),
               "-m", manifest_file(r), "-x", manifest_file(r) + ".minisig"]
    if legacy:
        command.append("-l")
    if comment is not None:
        command += ["-t", comment]
    subprocess.run(command, check=True, capture_output=True)


def serve_signed(r, **signing):
    # The signature is looked for at the manifest's path + ".minisig"; the query stays a query.
    r.manifest_path = "/files/pelvoro2/files.json?ctype=application/json"
    r.start_server()
    sign(r, **signing)


def downloads(r):
    return [path for path in r.requests() if path.startswith("/files/app/")]


def launches(r):
    path = os.path.join(r.workdir, "launched.txt")
    if not os.path.exists(path):
        return 0
    with open(path, encoding="utf-8") as f:
        return len(f.read().splitlines())


def complete_first_run(r, **signing):
    """A first run that brings the release in and starts it."""
    r.populate()
    serve_signed(r, **signing)
    r.start_program()
    r.expect_success()
    os.remove(os.path.join(r.workdir, "launched.txt"))


def rerun(r, output):
    r.start_program(output=output)


def between_runs(r, change):
    """Checks what the last run did, makes the row's own `change` to the work directory or the
    server, and takes that as the state the next run starts from."""
    r.check_files()
    change(r)
    r.before = tree(r.workdir)
    r.outside = r.outside_state()


def stop_server(r):
    r.server.stdin.close()
    r.server.wait(10)


def expect_exit_0(r, limit=20):
    try:
        code = r.process.wait(limit)
    except subprocess.TimeoutExpired:
        check(False, "the program did not end within %d s" % limit)
    check(code == 0, "exit code %d" % code)


# -- signatures -----------------------------------------------------------------------------------

def signed_ok(key, legacy):
    def row(r):
        complete_first_run(r, key=key, legacy=legacy)
        check("Yapılandırmanın imzası doğrulandı: anahtar %s" % key_id(key) in
              "\n".join(r.log_lines()), "the check of the signature was not logged")
        r.check_files()
    return row


def signature_refused(failure, change=None, **signing):
    """The signature is refused before the manifest is read: nothing is downloaded."""
    def row(r):
        serve_signed(r, **signing)
        if change:
            change(r)
        run_dialog(r, failure(r) if callable(failure) else failure)
        check(not downloads(r), "downloaded despite the signature: %s" % downloads(r))
    return row


def one_byte_changed(r):
    with open(manifest_file(r), "rb") as f:
        data = bytearray(f.read())
    at = data.index(b'"fileSize": ') + len(b'"fileSize": ')
    data[at] = ord("9") if data[at] != ord("9") else ord("8")
    with open(manifest_file(r), "wb") as f:
        f.write(data)


def comment_changed(r):
    path = manifest_file(r) + ".minisig"
    with open(path, encoding="utf-8") as f:
        text = f.read()
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace("trusted comment: timestamp:", "trusted comment: timestamp:9", 1))


def signature_missing(r):
    os.remove(manifest_file(r) + ".minisig")


def rollback(r):
    complete_first_run(r, comment="timestamp:2000000000\tfile:files.json")
    # The same release signed again at the same time is no step back.
    between_runs(r, lambda r: sign(r, comment="timestamp:2000000000"))
    rerun(r, "out2.txt")
    r.expect_success()
    os.remove(os.path.join(r.workdir, "launched.txt"))
    fetched = len(downloads(r))
    between_runs(r, lambda r: sign(r, comment="timestamp:1999999999"))
    rerun(r, "out3.txt")
    r.expect_dialog(exc("Yapılandırma, bu bilgisayara en son kurulandan daha eski (imza zamanı "
                        "1999999999, en son kurulan 2000000000); eski bir sürüme dönülmez."))
    check(len(downloads(r)) == fetched, "downloaded from the older manifest")
    r.check_files()


# -- the installed version without the server -----------------------------------------------------

def offline_start(r):
    complete_first_run(r)
    stop_server(r)
    rerun(r, "out2.txt")
    expect_exit_0(r)
    lines = r.log_lines()
    check(lines[-1] == OFFLINE_STARTED, "last log line %r" % lines[-1])
    run = lines[len(lines) - 1 - lines[::-1].index("Yapılandırma alınıyor..."):]
    check(run[1:3] == [UNREACHABLE, OFFLINE_STARTING], "log of the run %r" % run)
    check(not any(line.startswith("HATA: ") for line in run), "a failure was logged")
    check(launches(r) == 1, "the installed application was not started")
    r.check_files()


def offline_refused(prepare, reason):
    """After `prepare`, the server is away and the installed version is not started."""
    def row(r):
        complete_first_run(r)
        between_runs(r, prepare)
        stop_server(r)
        rerun(r, "out-offline.txt")
        r.expect_dialog("Connection refused", before=[UNREACHABLE, reason])
        r.check_files()
    return row


def failed_run_between(r):
    # A run that started to change files and failed: the local core.dat is damaged and the
    # server no longer has it.
    file_changed_since(r)
    os.remove(os.path.join(r.app, "bin", "core.dat"))
    r.before = tree(r.workdir)
    r.outside = r.outside_state()
    rerun(r, "out-failed.txt")
    r.wait_for(lambda: "error dialog shown" in r.output(), "the failing run's error dialog")
    r.process.send_signal(signal.SIGTERM)
    r.process.wait(10)


def file_changed_since(r):
    with open(os.path.join(r.workdir, "bin", "core.dat"), "ab") as f:
        f.write(b"x")


def offline_not_for_answers(r):
    # A server that answers, even with an error, was reached: no start without it.
    complete_first_run(r)
    r.manifest_path += "&status=500"
    rerun(r, "out2.txt")
    r.expect_dialog(exc("Sunucu yapılandırma için 500 yanıtı döndürdü."))


def offline_setting_off(r):
    r.populate()
    r.start_server()
    r.start_program()
    r.expect_success()
    os.remove(os.path.join(r.workdir, "launched.txt"))
    stop_server(r)
    r.start_program(output="out2.txt")
    r.expect_dialog("Connection refused")
    r.check_files()


SIGNED_ROWS = {
    "signed_prehashed_new_key": signed_ok("new", legacy=False),
    "signed_legacy_old_key": signed_ok("old", legacy=True),
    "signed_manifest_changed": signature_refused(
        lambda r: exc("Yapılandırmanın imzası geçersiz: dosya, %s anahtarıyla imzalanan dosya "
                      "değil (değiştirilmiş olabilir)." % key_id("new")), one_byte_changed),
    "signed_by_other_key": signature_refused(
        lambda r: exc("Yapılandırma güvenilen bir anahtarla imzalanmamış (imzalayan anahtar: "
                      "%s)." % key_id("other")), key="other"),
    "signed_comment_changed": signature_refused(
        lambda r: exc("Yapılandırma imzasının güvenilir yorumu geçersiz: yorum, %s anahtarıyla "
                      "imzalanan yorum değil." % key_id("new")), comment_changed),
    "signed_without_timestamp": signature_refused(
        exc("Yapılandırma imzasının güvenilir yorumunda zaman damgası yok: yorum "
            "\"timestamp:<Unix saniyesi>\" ile başlamalı."), comment="sürüm 7"),
    "signature_missing": signature_refused(
        lambda r: exc("Yapılandırmanın imzası alınamadı: sunucu https://127.0.0.1:%d/files/"
                      "pelvoro2/files.json.minisig?ctype=application/json için 404 yanıtı "
                      "döndürdü." % r.port),
        signature_missing),
    "signed_rollback": rollback,
    "offline_start": offline_start,
    "offline_after_failed_run": offline_refused(
        failed_run_between, "Kurulu sürüm başlatılmadı: son güncelleme tamamlanmamış."),
    "offline_file_changed": offline_refused(
        file_changed_since, "Kurulu sürüm başlatılmadı: bin/core.dat son güncellemeden sonra "
                            "değişmiş."),
    "offline_not_for_answers": offline_not_for_answers,
}

OFFLINE_OFF_ROWS = {
    "offline_setting_off": offline_setting_off,
}
