#!/bin/sh
# Makes the test certificates of the local order server in the given folder:
#   ca.crt                          the test CA that clients trust ("ca-bundle.crt")
#   server.crt, server.key          the server's certificate for localhost and 127.0.0.1
#   foreign-server.crt/.key         the same names, signed by another CA nobody trusts
# The keys of both CAs are thrown away once the server certificates are signed, so no
# further certificate can ever be made with them. Never commit the output.
set -eu

out=$1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_ca() {
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$work/$1.key" -out "$work/$1.crt" -days 3650 -subj "/CN=$2" \
        -addext "basicConstraints=critical,CA:TRUE" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}

make_server() {
    printf '%s\n' "subjectAltName=DNS:localhost,IP:127.0.0.1" "basicConstraints=critical,CA:FALSE" \
        "keyUsage=critical,digitalSignature" "extendedKeyUsage=serverAuth" > "$work/server.ext"
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$work/$2.key" -out "$work/$2.csr" -subj "/CN=localhost" 2>/dev/null
    openssl x509 -req -in "$work/$2.csr" -CA "$work/$1.crt" -CAkey "$work/$1.key" \
        -set_serial "0x$(openssl rand -hex 8)" -days 825 -extfile "$work/server.ext" \
        -out "$work/$2.crt" 2>/dev/null
}

make_ca ca "Lumo local order server test CA"
make_server ca server
make_ca foreign-ca "Lumo foreign test CA"
make_server foreign-ca foreign-server

# The server's keys are the owner's alone; a build made as root runs its tests' cases as
# another user too ("nobody" for the cases about what a user may not do, or the user who
# runs the suite), whose order server must read them. They open nothing but the local test
# server, whose CA key is gone.
if [ "$(id -u)" = 0 ]; then
    chmod 644 "$work/server.key" "$work/foreign-server.key"
else
    chmod 600 "$work/server.key" "$work/foreign-server.key"
fi
for file in server.crt server.key foreign-server.crt foreign-server.key; do
    mv "$work/$file" "$out/$file"
done
# Written last: the build checks for it.
mv "$work/ca.crt" "$out/ca.crt"
