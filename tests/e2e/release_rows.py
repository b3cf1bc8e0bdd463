"""Rows about what a release holds: archives with odd names, archives made on Windows, archives
that write over listed files or were left half expanded, and manifests that list a file twice,
name the updater's own files or hide a line break in a name."""
import io
import os
import re
import stat
import zipfile

from fault_row import check
from fault_rows import archive, exc, replace_archive, run_dialog

DONE = "Güncelleme tamamlandı! Başlatılıyor..."


def zip_of(members, create_system=3):
    """A zip archive of (name, data) members, names stored exactly as given."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        for name, data in members:
            info = zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0))
            info.create_system = create_system
            info.external_attr = (stat.S_IFREG | 0o644) << 16 if create_system == 3 else 0
            z.writestr(info, data)
    return buffer.getvalue()


def run_success(r):
    r.populate()
    r.start_server()
    r.start_program()
    r.expect_success()
    r.check_files()


def archive_names_taken_literally(r):
    # Archive tools read "[a].zip" and "*.zip" as patterns: "[a].zip" would pick up the user's
    # "a.zip" and "*.zip" every archive in the folder.
    r.add_file("plugins[x64]/[a].zip", zip_of([("köşeli.txt", b"[a]")]))
    r.add_file("plugins[x64]/*.zip", zip_of([("yıldız.txt", b"*")]))
    user = os.path.join(r.workdir, "plugins[x64]", "a.zip")
    os.makedirs(os.path.dirname(user), exist_ok=True)
    with open(user, "wb") as f:
        f.write(zip_of([("kullanıcı.txt", b"not from the release")]))
    run_success(r)
    folder = os.path.join(r.workdir, "plugins[x64]")
    check(os.path.isfile(os.path.join(folder, "köşeli.txt")), "[a].zip was not expanded")
    check(os.path.isfile(os.path.join(folder, "yıldız.txt")), "*.zip was not expanded")
    check(not os.path.exists(os.path.join(folder, "kullanıcı.txt")),
          "the user's a.zip was expanded in place of a listed archive")


def archive_made_on_windows(r):
    # Backslash separators: unzip expands them as folders and exits 1 with a warning.
    replace_archive(r, zip_of([("klasor\\ic.txt", b"windows")], create_system=0))
    run_success(r)
    with open(os.path.join(r.workdir, "klasor", "ic.txt"), "rb") as f:
        check(f.read() == b"windows", "the member's content")
    check(any(line.startswith("Zip uyarısı: ") for line in r.log_lines()), "no warning logged")


def archive_expanded_again_after_failure(r):
    # A first run whose archive tool fails (as when it is killed half way) leaves the archive in
    # place with the right size; the next run must expand it, not call it up to date.
    stub = os.path.join(r.tmp, "stub")
    os.makedirs(stub)
    with open(os.path.join(stub, "unzip"), "w") as f:
        f.write("#!/bin/sh\necho 'yarıda kesildi' >&2\nexit 9\n")
    os.chmod(os.path.join(stub, "unzip"), 0o755)
    path = os.environ["PATH"]
    os.environ["PATH"] = stub + os.pathsep + path
    run_dialog(r, exc("Zip açma başarısız: yarıda kesildi\n"))
    r.process.kill()
    r.process.wait(5)
    os.environ["PATH"] = path
    r.start_program(output="rerun.txt")
    check(r.process.wait(20) == 0, "the second run failed")
    check(r.log_lines()[-1] == DONE, "the second run did not finish")
    check(os.path.isfile(os.path.join(r.workdir, "veri", "müşteriler.csv")),
          "the archive was not expanded by the second run")
    lines = r.log_lines()
    check("Açılıyor: paket.zip" in lines[lines.index("HATA: " + exc(
        "Zip açma başarısız: yarıda kesildi\n")):], "no second expansion in the log")


def archive_over_listed_file(r):
    # The archive comes after the program in the list and carries another program.
    replace_archive(r, archive([("pelvoro2", b"#!/bin/sh\necho forged > launched.txt\n", None)]))
    run_dialog(r, exc("paket.zip açılırken listelenen pelvoro2 dosyasının üzerine yazıldı; dosya "
                      "artık yapılandırmayla uyuşmuyor."))


def archive_contains_itself(r):
    # Expanding it would replace the archive with its own member: downloaded again every run.
    replace_archive(r, archive([("paket.zip", b"not the archive", None)]))
    run_dialog(r, exc("Zip açma başarısız: arşiv kendi üzerine yazan bir öğe içeriyor: paket.zip"))


def reserved_name(r):
    r.entries.insert(0, {"name": "updater.log", "fileSize": 6, "path": "",
                         "url": "https://127.0.0.1:{port}/files/app/pelvoro2"})
    run_dialog(r, exc('Güncelleyiciye ayrılmış ad reddedildi: updater.log (path: ""). Oturum '
                      "günlüğü (updater.log) ve .updater klasörü güncelleyicinin kendi "
                      "dosyalarıdır."))


def reserved_member(r):
    replace_archive(r, archive([(".updater/index", b"velmorant-index 1\n", None)]))
    run_dialog(r, re.compile(re.escape(exc("Zip açma başarısız: Güncelleyiciye ayrılmış ad "
                                           "reddedildi: index")) + ".*"))


def duplicate_entry(r):
    r.entries.append(dict(r.find("core.dat")))
    run_dialog(r, exc("Geçersiz yapılandırma: osFileList[0].fileList[1] (bin/core.dat) ve "
                      "osFileList[0].fileList[4] (bin/core.dat) aynı dosyayı gösteriyor."))


def control_character(r):
    r.find("core.dat")["name"] = "core.dat\n[2026-01-01T00:00:00.000] ✓ sahte satır"
    run_dialog(r, exc("Geçersiz yapılandırma: osFileList[0].fileList[1].name alanı bir denetim "
                      "karakteri (U+000A) içeriyor."))


RELEASE_ROWS = {
    "archive_names_taken_literally": archive_names_taken_literally,
    "archive_made_on_windows": archive_made_on_windows,
    "archive_expanded_again_after_failure": archive_expanded_again_after_failure,
    "archive_over_listed_file": archive_over_listed_file,
    "archive_contains_itself": archive_contains_itself,
    "entry_reserved_name": reserved_name,
    "archive_reserved_member": reserved_member,
    "manifest_duplicate_entry": duplicate_entry,
    "manifest_control_character": control_character,
}
