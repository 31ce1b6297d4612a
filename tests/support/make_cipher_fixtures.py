#!/usr/bin/env python3
"""Writes the ciphered fixture files of the cipher tests with OpenSSL.

The tests load these files with our readers and compare our writers' output
with them byte for byte, so the bytes come from a separate implementation:
OpenSSL's DES (legacy provider) and RC4, fed with frames and keys built here
from the format descriptions in doc/. Run once from the source root; the
output is committed and must not be regenerated with our own code.

  tests/libformat/data/cipher/library.zvl  packed library, key "ZAV"
  tests/libformat/data/cipher/project.zav  environment project, key "zav"
  tests/libtool/data/tool-project.zva      library tool project, key "zav2018"
"""
import hashlib
import struct
import subprocess


def gbk(text):
    return text.encode("gbk")


def openssl(cipher, key, data):
    return subprocess.run(
        ["openssl", "enc", cipher, "-provider", "legacy", "-provider", "default", "-K", key.hex(), "-nopad"],
        input=data, capture_output=True, check=True).stdout


def data_cipher(data, key_text):
    # Fold the key text onto 8 bytes and reverse each byte's bits.
    folded = bytearray(8)
    for i, b in enumerate(key_text):
        folded[i % 8] ^= b
    des_key = bytes(int("{:08b}".format(b)[::-1], 2) for b in folded)
    frame = struct.pack("<I", len(data)) + data
    frame += b"\0" * (-len(frame) % 8)
    return openssl("-des-ecb", des_key, frame)


def tool_cipher(data, key_text):
    rc4_key = hashlib.md5(key_text).digest()[:5] + b"\0" * 11
    return openssl("-rc4", rc4_key, data)


LIBRARY = (
    '<?xml version="1.0" encoding="gb18030"?>\r\n'
    "<测试库>\r\n测试库 1.0\r\n仅供测试用。\r\n"
    "\t<文本操作>\r\n"
    "\t\t<取文本长度>strlen\r\n"
    "\t\t\t<F1>调用格式： 取文本长度(文本 为 文本型) 为 整数型\r\n英文名称： strlen\r\n"
    "返回 &lt;文本&gt; 的字节数 &amp; 长度。</F1>\r\n"
    "\t\t</取文本长度>\r\n"
    "\t</文本操作>\r\n"
    "\t<数值运算>\r\n"
    "\t\t<取绝对值>abs\r\n"
    "\t\t\t<F1>调用格式： 取绝对值(数值 为 双精度小数型) 为 双精度小数型\r\n英文名称： abs</F1>\r\n"
    "\t\t</取绝对值>\r\n"
    "\t</数值运算>\r\n"
    "\t<空类/>\r\n"
    "</测试库>")

PROJECT = '变量 甲 = 取文本长度("你好")\r\n如果 (甲 > 3) {\r\n    输出(甲)\r\n}\r\n'

SECTION = "！@#￥%……&*（）——+|《》？~@@#！#"
CATEGORY = "//||\\\\！@#￥"
COMMAND = "()**(()!@#!@#"
FIELD = "|" * 9
TOOL_PROJECT = (
    "测试库" + SECTION + "文本操作" + CATEGORY + "数值运算" + SECTION
    + FIELD.join(["取文本长度", "取文本长度(文本 为 文本型) 为 整数型", "strlen",
                  "调用格式： 取文本长度(文本 为 文本型) 为 整数型\r\n英文名称： strlen", "文本操作"])
    + COMMAND
    + FIELD.join(["取绝对值", "取绝对值(数值 为 双精度小数型) 为 双精度小数型", "abs",
                  "调用格式： 取绝对值(数值 为 双精度小数型) 为 双精度小数型\r\n英文名称： abs", "数值运算"]))

for path, content in [
        ("tests/libformat/data/cipher/library.zvl", data_cipher(gbk(LIBRARY), b"ZAV")),
        ("tests/libformat/data/cipher/project.zav", data_cipher(gbk(PROJECT), b"zav")),
        ("tests/libtool/data/tool-project.zva", tool_cipher(gbk(TOOL_PROJECT), b"zav2018"))]:
    with open(path, "wb") as f:
        f.write(content)
    print(path, len(content))
