// A short generated sound as an Ogg file, for the voice lines the page plays: a tone with a soft
// start and end, stored losslessly as FLAC in Ogg (the lossy codecs usual in .ogg files are not
// worth an encoder in a stand-in). Browsers and GStreamer play it as they play any .ogg.
import { createHash } from "node:crypto";

const kSampleRate = 16000; // a rate the FLAC frame header can name by itself
const kBlockSize = 4096; // samples per FLAC frame and per Ogg page
const kSerial = 0x62726973;

// 16-bit mono samples of a tone of `hertz` lasting `seconds`, faded in and out over 20 ms.
export function toneSamples(hertz, seconds) {
  const count = Math.round(seconds * kSampleRate);
  const fade = Math.round(0.02 * kSampleRate);
  const samples = new Int16Array(count);
  for (let i = 0; i < count; i++) {
    const envelope = Math.min(1, i / fade, (count - 1 - i) / fade);
    samples[i] = Math.round(Math.sin((2 * Math.PI * hertz * i) / kSampleRate) * envelope * 12000);
  }
  return samples;
}

// The Ogg FLAC file of `samples` (16-bit mono at 16 kHz).
export function oggFlac(samples) {
  const packets = [firstHeaderPacket(samples), commentPacket()];
  const frames = [];
  for (let start = 0, index = 0; start < samples.length; start += kBlockSize, index++) {
    frames.push(flacFrame(samples.subarray(start, start + kBlockSize), index));
  }
  const pages = packets.map((packet, sequence) =>
    oggPage(packet, { sequence, granule: 0n, first: sequence === 0, last: false }),
  );
  frames.forEach((frame, i) => {
    pages.push(
      oggPage(frame, {
        sequence: packets.length + i,
        granule: BigInt(Math.min((i + 1) * kBlockSize, samples.length)),
        first: false,
        last: i === frames.length - 1,
      }),
    );
  });
  return Buffer.concat(pages);
}

// The mapping's first packet: its signature and version, the count of header packets after it,
// then FLAC's own signature and STREAMINFO.
function firstHeaderPacket(samples) {
  const info = new BitWriter();
  info.write(kBlockSize, 16).write(kBlockSize, 16); // least and most samples per frame
  info.write(0, 24).write(0, 24); // frame sizes unknown
  info.write(kSampleRate, 20).write(0, 3).write(15, 5); // one channel, 16 bits
  info.write(Math.floor(samples.length / 2 ** 32), 4).write(samples.length >>> 0, 32);
  const pcm = Buffer.from(samples.buffer, samples.byteOffset, samples.byteLength);
  return Buffer.concat([
    Buffer.from([0x7f]),
    Buffer.from("FLAC"),
    Buffer.from([1, 0, 0, 1]),
    Buffer.from("fLaC"),
    metadataHeader(0, false, 34),
    info.bytes(),
    createHash("md5").update(pcm).digest(), // of the little-endian samples, as FLAC defines it
  ]);
}

// VORBIS_COMMENT, which the mapping wants second: a vendor string and no comments.
function commentPacket() {
  const vendor = Buffer.from("brisvane stand-in");
  const body = Buffer.alloc(8 + vendor.length);
  body.writeUInt32LE(vendor.length, 0);
  vendor.copy(body, 4);
  body.writeUInt32LE(0, 4 + vendor.length);
  return Buffer.concat([metadataHeader(4, true, body.length), body]);
}

function metadataHeader(type, last, length) {
  return Buffer.from([(last ? 0x80 : 0) | type, length >> 16, (length >> 8) & 0xff, length & 0xff]);
}

// One frame of fixed block size holding one verbatim subframe.
function flacFrame(block, index) {
  if (index >= 128) throw new Error("frame numbers above 127 need a longer code");
  const header = new BitWriter();
  header.write(0b11111111111110, 14).write(0, 1).write(0, 1); // sync, reserved, fixed blocks
  const full = block.length === kBlockSize;
  header.write(full ? 0b1100 : 0b0111, 4).write(0b0101, 4); // 4096 or given below; 16 kHz
  header.write(0, 4).write(0b100, 3).write(0, 1); // mono, 16 bits
  header.write(index, 8);
  if (!full) header.write(block.length - 1, 16);
  const head = header.bytes();
  const body = new BitWriter();
  body.write(crc8(head), 8);
  body.write(0, 1).write(0b000001, 6).write(0, 1); // verbatim, no wasted bits
  for (const sample of block) body.write(sample & 0xffff, 16);
  const frame = Buffer.concat([head, body.bytes()]);
  const crc = Buffer.alloc(2);
  crc.writeUInt16BE(crc16(frame));
  return Buffer.concat([frame, crc]);
}

function oggPage(packet, { sequence, granule, first, last }) {
  const lacing = [];
  for (let left = packet.length; ; left -= 255) {
    lacing.push(Math.min(left, 255));
    if (left < 255) break;
  }
  if (lacing.length > 255) throw new Error("packet too large for one page");
  const header = Buffer.alloc(27 + lacing.length);
  header.write("OggS", 0);
  header[5] = (first ? 0x02 : 0) | (last ? 0x04 : 0);
  header.writeBigUInt64LE(granule, 6);
  header.writeUInt32LE(kSerial, 14);
  header.writeUInt32LE(sequence, 18);
  header[26] = lacing.length;
  Buffer.from(lacing).copy(header, 27);
  const page = Buffer.concat([header, packet]);
  page.writeUInt32LE(oggCrc(page), 22);
  return page;
}

class BitWriter {
  constructor() {
    this.out = [];
    this.acc = 0;
    this.bits = 0;
  }

  write(value, width) {
    for (let bit = width - 1; bit >= 0; bit--) {
      this.acc = (this.acc << 1) | (Math.floor(value / 2 ** bit) & 1);
      if (++this.bits === 8) {
        this.out.push(this.acc);
        this.acc = 0;
        this.bits = 0;
      }
    }
    return this;
  }

  bytes() {
    if (this.bits !== 0) throw new Error("not on a byte boundary");
    return Buffer.from(this.out);
  }
}

// The three checksums, most significant bit first: FLAC's CRC-8 (x^8+x^2+x+1) and CRC-16
// (x^16+x^15+x^2+1), and Ogg's CRC-32 (0x04c11db7, no reflection, no final xor).
function crcMsb(bytes, width, poly) {
  const top = 2 ** (width - 1);
  const mask = 2 ** width - 1;
  let crc = 0;
  for (const byte of bytes) {
    crc = (crc ^ (byte * 2 ** (width - 8))) >>> 0;
    for (let i = 0; i < 8; i++) {
      crc = crc >= top ? ((crc - top) * 2) ^ poly : crc * 2;
      crc = (crc & mask) >>> 0;
    }
  }
  return crc >>> 0;
}

const crc8 = (bytes) => crcMsb(bytes, 8, 0x07);
const crc16 = (bytes) => crcMsb(bytes, 16, 0x8005);
const oggCrc = (bytes) => crcMsb(bytes, 32, 0x04c11db7);
