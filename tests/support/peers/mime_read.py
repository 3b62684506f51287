#!/usr/bin/python3
"""Reads a MIME message with Python's email package and prints it as JSON.

usage: mime_read.py FILE

{"headers": {name-lowercase: decoded value, ...},      first occurrence of each header
 "raw_headers": [[name, raw value], ...],              as written, folding kept
 "addresses": {"from"|"to"|"cc"|"bcc"|"reply-to"|...: [{"name", "addr"}]},
 "defects": [...],                                     parser complaints, whole tree
 "body": part}
part = {"content_type", "charset", "filename", "content_id", "disposition",
        "transfer_encoding", "size", "sha256", "text" (text/* only), "parts": [part...]}
"""
import email
import email.header
import hashlib
import json
import sys
from email import policy


ADDRESS_HEADERS = ("from", "to", "cc", "bcc", "reply-to", "sender",
                   "disposition-notification-to", "return-receipt-to")


def decode_words(value):
    if value is None:
        return None
    return str(email.header.make_header(email.header.decode_header(str(value))))


def part_json(part, defects):
    defects.extend(type(d).__name__ for d in part.defects)
    out = {
        "content_type": part.get_content_type(),
        "charset": part.get_content_charset(),
        "filename": decode_words(part.get_filename()),
        "content_id": part.get("Content-ID"),
        "disposition": part.get_content_disposition(),
        "transfer_encoding": part.get("Content-Transfer-Encoding"),
    }
    if part.is_multipart():
        out["parts"] = [part_json(p, defects) for p in part.iter_parts()]
        return out
    payload = part.get_payload(decode=True) or b""
    out["size"] = len(payload)
    out["sha256"] = hashlib.sha256(payload).hexdigest()
    if part.get_content_maintype() == "text":
        out["text"] = payload.decode(part.get_content_charset() or "ascii", errors="replace")
    return out


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    msg = email.message_from_bytes(data, policy=policy.default)
    defects = []
    headers = {}
    addresses = {}
    for name in msg.keys():
        try:
            value = msg[name]
            headers.setdefault(name.lower(), str(value))
            defects.extend(type(d).__name__ for d in getattr(value, "defects", ()))
            if name.lower() in ADDRESS_HEADERS:
                addresses.setdefault(name.lower(), [{"name": a.display_name, "addr": a.addr_spec}
                                                    for a in value.addresses])
        except Exception as e:  # a header the parser refuses is a defect of the message
            defects.append("%s: %s" % (name, e))
    raw = email.message_from_bytes(data, policy=policy.compat32).items()
    body = part_json(msg, defects)
    json.dump({"headers": headers, "raw_headers": [[n, str(v)] for n, v in raw],
               "addresses": addresses, "defects": defects, "body": body},
              sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    sys.exit(main())
