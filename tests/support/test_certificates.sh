# Sourced by the shell tests that serve HTTPS: certificate authorities and a server certificate
# for 127.0.0.1, made in the current directory with openssl, valid for two days.

# test_authority NAME: NAME.key and NAME.pem, a self-signed authority called NAME.
test_authority() {
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj "/CN=$1" -keyout "$1.key" -out "$1.pem" 2>/dev/null
}

# test_server_certificate AUTHORITY: server.key and server.pem for 127.0.0.1, signed by the
# authority AUTHORITY (its .key and .pem here).
test_server_certificate() {
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1 \
    -keyout server.key -out server.csr 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' >server.ext
  openssl x509 -req -in server.csr -CA "$1.pem" -CAkey "$1.key" -CAcreateserial -days 2 \
    -extfile server.ext -out server.pem 2>/dev/null
}
