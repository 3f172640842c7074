#!/bin/bash
# Makes the tests' throwaway certificate authority and server certificates in the folder given,
# once per build: forking openssl from inside a test process upsets ThreadSanitizer's runtime.
# Every server certificate shares one P-256 key; expired.pem's time is already over.
set -euo pipefail
out="$1"
mkdir -p "$out"
cd "$out"
rm -f -- *.pem *.key *.csr *.ext *.srl ready

ec=(-newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes)
ca_ext=(-addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign")
printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >local.ext
printf 'subjectAltName=DNS:other.example\nbasicConstraints=CA:FALSE\n' >other.ext
printf 'basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n' >ca.ext

# sign AUTHORITY EXTFILE SERIAL DAYS OUT [CSR]
sign() {
    openssl x509 -req -in "${6:-server.csr}" -CA "$1.pem" -CAkey "$1.key" -set_serial "$3" -days "$4" \
        -extfile "$2" -out "$5" 2>/dev/null
}

openssl req -x509 "${ec[@]}" -keyout ca.key -subj "/CN=Brivo Test CA" -days 3650 -out ca.pem "${ca_ext[@]}" 2>/dev/null
openssl req -x509 "${ec[@]}" -keyout stranger.key -subj "/CN=Stranger CA" -days 3650 -out stranger.pem \
    "${ca_ext[@]}" 2>/dev/null
# An intermediate authority under the test authority, for a chain.
openssl req -new "${ec[@]}" -keyout mid.key -subj "/CN=Brivo Test Intermediate" -out mid.csr 2>/dev/null
sign ca ca.ext 10 3650 mid.pem mid.csr
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out server.key 2>/dev/null
openssl req -new -key server.key -subj "/CN=127.0.0.1" -out server.csr 2>/dev/null
sign ca local.ext 2 3650 server.pem
sign ca local.ext 3 3650 renewed.pem
sign mid local.ext 4 3650 leaf.pem
openssl req -new -key server.key -subj "/CN=other.example" -out other.csr 2>/dev/null
sign ca other.ext 5 3650 other.pem other.csr
sign ca local.ext 6 -1 expired.pem
sign stranger local.ext 7 3650 stranger-signed.pem
cat leaf.pem mid.pem >chain.pem
touch ready
