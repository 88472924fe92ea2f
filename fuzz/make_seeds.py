#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/<target>/.

The seeds are real drop files as BBSes write them (CR LF and LF, 35 and 52
lines), PCBoard files laid out by their field tables, score files of 0, 1, 70
bytes and many records, the shipped screens, and scripts that play whole
sessions. Run it again after changing it; the findings kept beside the seeds
(files named finding-*) are left alone.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SEP = b"\n=====ZPART=====\n"
SCREENS = os.path.join(HERE, "..", "screens")


def parts(*items):
    return SEP.join(items)


def door_sys(lines=35, end=b"\r\n", page=b"23", minutes=b"60", port=b"COM1:", graphics=b"GR",
             name=b"JOHN Q PUBLIC"):
    fields = [port, b"2400", b"8", b"1", b"N", b"Y", b"Y", b"Y", b"Y", name, b"SPRINGFIELD",
              b"555-1234", b"555-9876", b"SECRET", b"20", b"42", b"12/01/26", b"3600", minutes,
              graphics, page, b"N", b"1,2,3", b"1", b"12/31/99", b"1", b"Y", b"5", b"7", b"0",
              b"0", b"0", b".", b"", b"FRED SMITH"]
    # The 52-line form carries the later fields of the extended DOOR.SYS.
    extra = [b"19200", b"2", b"Y", b"Y", b"Y", b"10", b"0", b"12/22/26", b"10:00", b"10:00",
             b"32768", b"0", b"0", b"0", b"A NOTE", b"0", b"0"]
    fields = (fields + extra)[:lines]
    return b"".join(f + end for f in fields)


def config(pcb=0, end=b"\r\n", plain=b"NONE", ansi=b"NONE"):
    return end.join([b".", b"Test BBS", str(pcb).encode(), plain, ansi]) + end


def put(buf, offset, data):
    buf[offset:offset + len(data)] = data


def pcboard_sys(name=b"JOHN Q PUBLIC", connect=b"2400 ", port_digit=b"1", record=1, minutes=60,
                graphics=b"Y"):
    buf = bytearray(b" " * 128)
    put(buf, 11, graphics)
    put(buf, 13, b"2400 ")
    put(buf, 18, connect.ljust(5)[:5])
    put(buf, 23, struct.pack("<h", record))
    put(buf, 40, b"SECRET".ljust(12))
    put(buf, 84, name.ljust(25)[:25])
    put(buf, 109, struct.pack("<h", minutes))
    put(buf, 125, port_digit)
    return bytes(buf)


def pcboard_dat(version=b"PCBoard Version 14.5", node=b"1", users=b"USERS"):
    lines = [version, b"FRED SMITH"] + [b"x"] * 26 + [users] + [b"x"] * 60 + [b"-1", node]
    return b"".join(l + b"\r\n" for l in lines)


def users_record(page=23):
    buf = bytearray(b" " * 400)
    put(buf, 25, b"SPRINGFIELD".ljust(24))
    put(buf, 61, b"555-9876".ljust(13))
    put(buf, 74, b"555-1234".ljust(13))
    put(buf, 87, b"930415")
    buf[107] = 20
    put(buf, 108, struct.pack("<h", 42))
    buf[110] = page & 0xFF
    put(buf, 111, struct.pack("<h", 5))
    put(buf, 113, struct.pack("<h", 7))
    put(buf, 185, b"991231")
    return bytes(buf)


def record(name, won, lost, tied, hi):
    return name.ljust(25)[:25] + struct.pack("<hhhh", won, lost, tied, hi)


def wait(seconds):
    return bytes([0xFF, seconds])


def screen(name):
    with open(os.path.join(SCREENS, name), "rb") as f:
        return f.read()


def startup_seeds():
    e = b""
    return {
        "doorsys-crlf-35": parts(config(), door_sys()),
        "doorsys-lf-35": parts(config(end=b"\n"), door_sys(end=b"\n")),
        "doorsys-crlf-52": parts(config(), door_sys(lines=52)),
        "doorsys-lf-52": parts(config(), door_sys(lines=52, end=b"\n")),
        "doorsys-short": parts(config(), door_sys(lines=20)),
        "doorsys-local": parts(config(), door_sys(port=b"COM0:")),
        "doorsys-com3": parts(config(), door_sys(port=b"COM3:")),
        "doorsys-page1": parts(config(), door_sys(page=b"1")),
        "doorsys-page-negative": parts(config(), door_sys(page=b"-5")),
        "doorsys-no-minutes": parts(config(), door_sys(minutes=b"NONE")),
        "pcboard": parts(config(pcb=1), e, pcboard_sys(), pcboard_dat(), users_record()),
        "pcboard-local": parts(config(pcb=1), e, pcboard_sys(connect=b"Local", port_digit=b"0"),
                               pcboard_dat(), users_record()),
        "pcboard-page1": parts(config(pcb=1), e, pcboard_sys(), pcboard_dat(), users_record(page=1)),
        "pcboard-no-users": parts(config(pcb=1), e, pcboard_sys(), pcboard_dat(node=b"0")),
        "pcboard-record-0": parts(config(pcb=1), e, pcboard_sys(record=0), pcboard_dat(), users_record()),
        "pcboard-version-15": parts(config(pcb=1), e, pcboard_sys(), pcboard_dat(version=b"15.0")),
        "no-config": b"",
        "config-only": config(),
    }


# A caller who reads the welcome screen, views the rules, and plays games to the
# end: each answer a few seconds after the last, so that every prompt finds its
# own; answers a prompt does not take are asked again.
def answers(*keys):
    return b"".join(wait(3) + k for k in keys)


GAME = answers(b" ", b" ", b"Y\r", b" ", b" ", b" ", b"N\r") + \
    answers(*([b"P\r", b"Y\r", b"N\r"] * 45)) + answers(b"N\r", b" ", b"N\r", b" ", b"N\r")


def session_seeds():
    many = b"".join(record(b"PLAYER %d" % i, i, 3, 1, 100 + i) for i in range(20))
    return {
        "game-ansi": parts(door_sys(), GAME),
        "game-plain": parts(door_sys(graphics=b"NG"), GAME),
        "game-with-scores": parts(door_sys(), GAME, b"", many),
        "quit-at-rules": parts(door_sys(), b"\rQ\r"),
        "silent-caller": parts(door_sys(), b""),
        "hang-up": parts(door_sys(), b"\r" + wait(5) + bytes([0xFF, 0])),
        "sysop-f8": parts(door_sys(), b"\r", wait(20) + bytes([0xFE, 0x42])),
        "sysop-chat": parts(door_sys(), wait(30) + b"hello there sysop\r" + wait(30) + b"N\r",
                            wait(10) + bytes([0xFE, 0x44]) + b"hi caller\r" + wait(20) +
                            bytes([0x1B]) + wait(60) + bytes([0xFE, 0x42])),
        "sysop-keys": parts(door_sys(), GAME, bytes([0xFE, 0x48, 0xFE, 0x50, 0xFE, 0x47, 0xFE, 0x4F,
                                                     0xFE, 0x51, 0xFE, 0x3F])),
        "page1-idle": parts(door_sys(page=b"1", minutes=b"32000"), b""),
        "page-negative-idle": parts(door_sys(page=b"-1", minutes=b"32000"), b""),
        "page0-game": parts(door_sys(page=b"0"), GAME),
        "time-runs-out": parts(door_sys(minutes=b"6"), GAME, bytes([0xFE, 0x50]) * 2),
        "caller-flood": parts(door_sys(), b"x" * 3000 + wait(3) + b"\r" + b"Y" * 2000, wait(4) + bytes([0xFE, 0x42])),
        "local-login": parts(door_sys(port=b"COM0:"), b"", b"\rN\r" + (b"P\rN\r") * 40 + b"N\rN\r"),
    }


def scorefile_seeds():
    many = b"".join(record(b"PLAYER %d" % i, i % 7, i % 5, i % 3, (i * 37) % 500) for i in range(40))
    return {
        "empty": parts(b"", b"JOHN DOE"),
        "one-byte": parts(b"J", b"JOHN DOE"),
        "seventy-bytes": parts((record(b"JOHN DOE", 1, 2, 0, 300) * 3)[:70], b"JOHN DOE"),
        "one-record": parts(record(b"JOHN DOE", 1, 2, 0, 300), b"JOHN DOE"),
        "many-records": parts(many, b"PLAYER 7"),
        "caller-absent": parts(many, b"NOBODY"),
        "extremes": parts(record(b"MAX", 32767, 32767, 32767, 32767) + record(b"MIN", -32768, -32768, -32768, -32768)
                          + record(b"ZERO", 0, 0, 0, 0) + record(b"\x00\xff\x1b[2J", 1, -1, 0, -5), b"MAX"),
        "long-name": parts(record(b"A" * 25, 3, 1, 0, 200), b"A" * 30),
    }


def showfile_seeds():
    plain, colour = screen("ZORWELC"), screen("INSTRUCG")
    lines = b"".join(b"line %d\r\n" % i for i in range(60))
    answers = b" " + wait(2) + b"Y" + wait(2) + b"R" + wait(2) + b"C"
    return {
        "welcome-plain": parts(screen("ZORWELC"), b"", b"\x00\x17", answers),
        "welcome-ansi": parts(plain, screen("ZORWELCG"), b"\x01\x17", answers),
        "rules-ansi": parts(screen("INSTRUC"), colour, b"\x01\x17", answers),
        "no-pause": parts(b"{" + lines, b"", b"\x00\x17"),
        "any-key": parts(b"@" + lines, b"", b"\x00\x17", b" " * 5),
        "clear-inside": parts(b"top\r\n\x1b[2Jafter clear\r\n" + lines, b"", b"\x00\x05", b"N"),
        "page1": parts(lines, b"", b"\x00\x01", b""),
        "page-negative": parts(lines, b"", b"\x00\xff", b""),
        "page0": parts(lines, b"", b"\x00\x00", b"x" * 10),
        "stop-ctrl-k": parts(lines * 5, b"", b"\x00\x17", b"C\x0b"),
        "local": parts(lines, b"", b"\x03\x10", b"", b"Y N C"),
        "missing": parts(b"", b"", b"\x01\x17"),
    }


def rlogin_seeds():
    host = (b"; boards\r\nABC - 30 Alpha Board\r\nSEC s3cret 20 Secret Board\r\n"
            b"NET - 45 Net Board\r\nALLOW NET 192.0.2.0/24 2001:db8::/32\r\nNODES 3\r\n")
    def shake(client, server, terminal):
        return b"\0" + client + b"\0" + server + b"\0" + terminal + b"\0"
    return {
        "board-caller": parts(host, shake(b"bob", b"[ABC]Joe Dicer", b"ansi/2400") + b" ", b"203.0.113.9"),
        "secret": parts(host, shake(b"s3cret", b"[sec]Joe", b"xterm-256color/38400"), b"203.0.113.9"),
        "wrong-secret": parts(host, shake(b"guess", b"[SEC]Joe", b"ansi"), b"203.0.113.9"),
        "address": parts(host, shake(b"x", b"[NET]Joe", b"vt100"), b"2001:db8::7"),
        "no-tag": parts(host, shake(b"x", b"Joe", b"dumb"), b""),
        "bad-handshake": parts(host, b"Joe\0", b"192.0.2.1"),
        "control": parts(host, shake(b"x", b"[ABC]J\x1boe", b"ansi"), b"192.0.2.1"),
        "long": parts(host, b"\0" + b"x" * 600, b"192.0.2.1"),
        "late": parts(host, b"\0bob\0[ABC]", b"192.0.2.1"),
        "no-config": parts(b"", shake(b"x", b"[ABC]Joe", b"ansi"), b""),
        "bad-config": parts(b"ABC - x Board\r\nALLOW ABC 300.1.1.1\r\n", shake(b"x", b"[ABC]Joe", b"ansi"), b""),
    }


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def main():
    write("startup", startup_seeds())
    write("session", session_seeds())
    write("scorefile", scorefile_seeds())
    write("showfile", showfile_seeds())
    write("rlogin_call", rlogin_seeds())


if __name__ == "__main__":
    main()
