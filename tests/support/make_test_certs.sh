#!/usr/bin/env bash
# Makes a throwaway CA and the server certificates the network tests need, in folder $1:
#   ca.pem            the test root (tests trust it through SSL_CERT_FILE or SSL_CERT_DIR)
#   server.pem/key    127.0.0.1 and localhost, signed by the root
#   wronghost.pem/key other.example only, signed by the root
#   expired.pem/key   127.0.0.1, signed by the root, valid only in January 2020
#   selfsigned.pem/key 127.0.0.1, signed by itself
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:prime256v1 -out "$1" 2>/dev/null; }
san="subjectAltName=IP:127.0.0.1,DNS:localhost"

key ca.key
openssl req -x509 -new -key ca.key -sha256 -days 30 -subj "/CN=Updater Test Root" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -out ca.pem

mkdir -p db
: > db/index.txt
echo 1000 > db/serial
cat > ca.cnf <<CNF
[ ca ]
default_ca = test_ca
[ test_ca ]
dir = $PWD/db
database = \$dir/index.txt
new_certs_dir = \$dir
serial = \$dir/serial
default_md = sha256
policy = any
copy_extensions = copy
unique_subject = no
x509_extensions = leaf
[ any ]
commonName = supplied
[ leaf ]
basicConstraints = CA:FALSE
extendedKeyUsage = serverAuth
CNF

sign() { # name subject-alt-names [start end]
    key "$1.key"
    openssl req -new -key "$1.key" -subj "/CN=$1" -addext "$2" -out "$1.csr"
    if [ $# -gt 2 ]; then dates=(-startdate "$3" -enddate "$4"); else dates=(-days 30); fi
    openssl ca -batch -notext -config ca.cnf -cert ca.pem -keyfile ca.key -in "$1.csr" \
        -out "$1.pem" "${dates[@]}" 2>/dev/null
}
sign server "$san"
sign wronghost "subjectAltName=DNS:other.example"
sign expired "$san" 20200101000000Z 20200201000000Z

key selfsigned.key
openssl req -x509 -new -key selfsigned.key -sha256 -days 30 -subj "/CN=127.0.0.1" \
    -addext "$san" -out selfsigned.pem
