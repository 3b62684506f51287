#!/usr/bin/python3
"""Reads a MIME message with Python's email package under policy.strict, which raises on any
defect, and prints it as JSON. Every header is parsed and every part decoded, so a defect
anywhere ends the reading: exit status 1 and the complaint on standard error.

usage: mime_strict.py FILE

{"headers": {name-lowercase: decoded value},   first occurrence of each header
 "addresses": {"from"|"to"|...: [{"name", "addr"}]},
 "parts": [{"content_type", "charset", "filename" (decoded), "content_id", "disposition",
            "size", "sha256", "text" (text/* only)}, ...]}   the leaf parts, depth first
"""
import email
import hashlib
import json
import sys
from email import headerregistry, policy

ADDRESS_HEADERS = ("from", "to", "cc", "reply-to", "sender", "disposition-notification-to")


def leaf(part):
    payload = part.get_payload(decode=True)
    out = {
        "content_type": part.get_content_type(),
        "charset": part.get_content_charset(),
        "filename": part.get_filename(),
        "content_id": part.get("Content-ID"),
        "disposition": part.get_content_disposition(),
        "size": len(payload),
        "sha256": hashlib.sha256(payload).hexdigest(),
    }
    if part.get_content_maintype() == "text":
        out["text"] = payload.decode(part.get_content_charset() or "ascii")
    return out


def main():
    # The receipt request holds an address list; parse it as one so its defects count too.
    policy.strict.header_factory.map_to_type("disposition-notification-to",
                                             headerregistry.AddressHeader)
    with open(sys.argv[1], "rb") as f:
        msg = email.message_from_bytes(f.read(), policy=policy.strict)
    headers, addresses, parts = {}, {}, []
    for part in msg.walk():
        for name, value in part.items():
            str(value)  # parses the header: a defect raises here
        if not part.is_multipart():
            parts.append(leaf(part))
    for name, value in msg.items():
        headers.setdefault(name.lower(), str(value))
        if name.lower() in ADDRESS_HEADERS:
            addresses.setdefault(name.lower(), [{"name": a.display_name, "addr": a.addr_spec}
                                                for a in value.addresses])
    json.dump({"headers": headers, "addresses": addresses, "parts": parts}, sys.stdout,
              ensure_ascii=False)


if __name__ == "__main__":
    try:
        main()
    except Exception as e:  # every defect and every failed decoding
        print("%s: %s" % (type(e).__name__, e), file=sys.stderr)
        sys.exit(1)
