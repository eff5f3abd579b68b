# Certificates for the TLS tests, made fresh for each run into one folder:
# ca.pem (the test trust store) and, each holding certificate and key,
# trusted.pem (for 127.0.0.1, from that authority), other-name.pem (for another
# name), expired.pem, self-signed.pem, self-signed-2.pem (another key) and
# self-signed-expired.pem.
import datetime
import ipaddress
import sys

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID

folder = sys.argv[1]
now = datetime.datetime.now(datetime.timezone.utc)
day = datetime.timedelta(days=1)


def name(text):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, text)])


def pem(key, cert):
    return cert.public_bytes(serialization.Encoding.PEM) + key.private_bytes(
        serialization.Encoding.PEM, serialization.PrivateFormat.TraditionalOpenSSL, serialization.NoEncryption())


def make(subject, san, issuer=None, issuer_key=None, start=now - day, end=now + 30 * day, ca=False):
    key = ec.generate_private_key(ec.SECP256R1())
    builder = (x509.CertificateBuilder().subject_name(name(subject))
               .issuer_name(name(issuer) if issuer else name(subject))
               .public_key(key.public_key()).serial_number(x509.random_serial_number())
               .not_valid_before(start).not_valid_after(end)
               .add_extension(x509.BasicConstraints(ca=ca, path_length=None), critical=True))
    if san:
        builder = builder.add_extension(x509.SubjectAlternativeName(san), critical=False)
    cert = builder.sign(issuer_key or key, hashes.SHA256())
    return key, cert


ca_key, ca_cert = make("Orvane test authority", None, ca=True)
with open(folder + "/ca.pem", "wb") as f:
    f.write(ca_cert.public_bytes(serialization.Encoding.PEM))
local = [x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]
files = {
    "trusted": make("127.0.0.1", local, "Orvane test authority", ca_key),
    "other-name": make("other.invalid", [x509.DNSName("other.invalid")], "Orvane test authority", ca_key),
    "expired": make("127.0.0.1", local, "Orvane test authority", ca_key, now - 30 * day, now - day),
    "self-signed": make("127.0.0.1", local),
    "self-signed-2": make("127.0.0.1", local),
    "self-signed-expired": make("127.0.0.1", local, start=now - 30 * day, end=now - day),
}
for file, (key, cert) in files.items():
    with open("%s/%s.pem" % (folder, file), "wb") as f:
        f.write(pem(key, cert))
