#!/bin/sh
# Makes a throw-away certificate authority and a server certificate for
# 127.0.0.1 in the given directory: ca.pem, server.pem, server.key, and
# expired.pem, the same one out of date. A host
# name given as second argument is in the certificate too.
set -eu
dir=$1
names="IP:127.0.0.1${2:+,DNS:$2,IP:::1}"
cd "$dir"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -keyout ca.key -out ca.pem -days 2 -subj "/CN=Feed Test Root" \
  -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -keyout server.key -out server.csr -subj "/CN=127.0.0.1" 2>/dev/null
printf 'basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n' "$names" > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial \
  -out server.pem -days 2 -extfile server.ext 2>/dev/null
# The same server certificate, out of date since yesterday.
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial \
  -out expired.pem -days -1 -extfile server.ext 2>/dev/null
