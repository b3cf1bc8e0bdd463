# Shell functions shared by the end-to-end tests and the demo: a throwaway CA with a certificate
# for 127.0.0.1, a small sample release, its manifest, and the HTTPS server that serves it.
# Source this file; every function takes the working folder as its first argument.

# make_certs DIR: DIR/ca.pem (trust this one), DIR/server.pem and DIR/server.key.
make_certs() {
    local dir=$1
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
        -subj "/CN=Velmorant Test CA" -keyout "$dir/ca.key" -out "$dir/ca.pem" \
        -addext "basicConstraints=critical,CA:TRUE" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" \
        2>/dev/null
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=127.0.0.1" \
        -keyout "$dir/server.key" -out "$dir/server.csr" 2>/dev/null
    printf '%s\n' "subjectAltName=IP:127.0.0.1" "basicConstraints=CA:FALSE" \
        "keyUsage=digitalSignature" "extendedKeyUsage=serverAuth" > "$dir/server.ext"
    openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" \
        -CAcreateserial -days 2 -extfile "$dir/server.ext" -out "$dir/server.pem" 2>/dev/null
}

# make_release DIR: the sample application's release in DIR/site/app. The program "pelvoro2"
# records in its working folder that it ran; the archive holds two files in a folder.
make_release() {
    local app=$1/site/app
    mkdir -p "$app/docs/kılavuz" "$app/bin" "$1/zip/veri"
    cat > "$app/pelvoro2" <<'PROGRAM'
#!/bin/sh
# Sample application: records that it was started, where, and when.
echo "pelvoro2 started in $(pwd) at $(date +%H:%M:%S)" >> launched.txt
PROGRAM
    chmod +x "$app/pelvoro2"
    head -c 200000 /dev/urandom > "$app/bin/core.dat"
    printf 'Kullanım kılavuzu\n' > "$app/docs/kılavuz/okuyun.txt"
    printf 'müşteri listesi\n' > "$1/zip/veri/müşteriler.csv"
    head -c 50000 /dev/urandom > "$1/zip/veri/rapor.bin"
    (cd "$1/zip" && zip -qr "$app/paket.zip" veri)
}

# write_manifest DIR BASE_URL [EXTRA_NAME]: DIR/site/pelvoro2/files.json listing every file of the
# release for the OS label "linux"; EXTRA_NAME adds an entry for a file that is not there.
write_manifest() {
    python3 - "$1/site" "$2" "${3:-}" <<'PY'
import json, os, sys
site, base, extra = sys.argv[1], sys.argv[2], sys.argv[3]
app = os.path.join(site, "app")
files = []
for folder, _, names in sorted(os.walk(app)):
    for name in sorted(names):
        rel = os.path.relpath(folder, app)
        rel = "" if rel == "." else rel
        files.append({"name": name, "fileSize": os.path.getsize(os.path.join(folder, name)),
                      "path": rel, "url": "/".join(p for p in (base, rel, name) if p)})
if extra:
    files.append({"name": extra, "fileSize": 10, "path": "", "url": base + "/" + extra})
os.makedirs(os.path.join(site, "pelvoro2"), exist_ok=True)
with open(os.path.join(site, "pelvoro2", "files.json"), "w") as f:
    json.dump({"osFileList": [{"os": "linux", "fileList": files, "runCommands": []}]}, f,
              ensure_ascii=False, indent=2)
PY
}

# start_server DIR [BYTES_PER_SECOND]: serves DIR/site; sets SERVER_PID and SERVER_PORT.
start_server() {
    local here
    here=$(dirname "${BASH_SOURCE[0]}")
    python3 "$here/https_file_server.py" "$1/site" "$1/server.pem" "$1/server.key" "$1/port" \
        ${2:-} &
    SERVER_PID=$!
    for _ in $(seq 100); do
        [[ -s $1/port ]] && break
        sleep 0.1
    done
    SERVER_PORT=$(cat "$1/port")
}
