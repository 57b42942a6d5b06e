#!/bin/sh
# tests/update_pki.sh FOLDER: a throwaway certificate authority for the
# updater's tests, written into FOLDER (the build makes it once, for every
# test program of the build, and no program trusts it unless a test names
# its ca.pem):
#   ca.pem                 the authority that the tests trust
#   server.pem server.key  a certificate from it for localhost and 127.0.0.1
#   expired.pem            the same, valid only in the first days of 2020
#   stranger.pem stranger.key  one for the same names that nobody vouches for
# RSA keys: Wine's certificate chain check refuses an ECDSA signature whose r
# or s is shorter than the curve's 32 bytes (about one signature in 128),
# which Windows accepts.
set -eu
cd "$1"
names=subjectAltName=DNS:localhost,IP:127.0.0.1
cat >ca.cnf <<'CNF'
[ca]
default_ca = d
[d]
database = index.txt
new_certs_dir = .
serial = serial
default_md = sha256
policy = p
copy_extensions = copy
unique_subject = no
[p]
commonName = supplied
CNF
: >index.txt
echo 01 >serial
key="-newkey rsa:2048 -nodes"
# shellcheck disable=SC2086  # the key options are words on purpose
{
  openssl req -x509 $key -keyout ca.key -out ca.pem -days 3650 -subj "/CN=Tridano test CA"
  openssl req -new $key -keyout server.key -out server.csr -subj /CN=localhost -addext "$names"
  sign="openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca.key -in server.csr -notext"
  $sign -out server.pem -days 3650
  $sign -out expired.pem -startdate 20200101000000Z -enddate 20200102000000Z
  openssl req -x509 $key -keyout stranger.key -out stranger.pem -subj /CN=localhost \
    -days 3650 -addext "$names"
} >openssl.log 2>&1 || {
  cat openssl.log >&2
  exit 1
}
