// NVXBOOT.COM, the DOS box's loader: starts one DOS program with DOS's EXEC call, without a command shell,
// with the maker's refresh-rate call of the emulated board answered for the program's lifetime.
//
// The platform writes the loader and its job (JOB.DAT: the program's path, its exact command tail and the
// board's rate table) to drive D:, the DOS box's private work drive; DOSBox runs D:\NVXBOOT.COM and nothing
// else. The loader leaves RESULT.TXT (how the program ended) and BOARD.LOG (the mode and rate calls it made)
// on D:. The formats are described in platform/dos/README.md.
//
// Built with g++ -m16 as a flat image loaded at offset 100h (see boot.ld): code, data and the loader's stack
// share one segment (CS = DS = ES = SS), so a near pointer's offset is its address in the segment.
#include <stdint.h>

#define NVXBOOT_LOG_ENTRIES 128
#define NVXBOOT_STRING(x) #x
#define NVXBOOT_NUMBER(x) NVXBOOT_STRING(x)

namespace {

constexpr uint16_t kLogEntries = NVXBOOT_LOG_ENTRIES;
constexpr uint16_t kRateClasses = 11;
constexpr uint16_t kMaxPath = 79;
constexpr uint16_t kMaxTail = 126;
// "NVXJ", version, 11 class masks, path length, path, tail length, tail.
constexpr uint16_t kJobHeader = 16;
constexpr uint16_t kJobMax = kJobHeader + 1 + kMaxPath + 1 + kMaxTail;

enum LogKind : uint8_t { kLogRate = 1, kLogMode = 2, kLogVesaMode = 3 };

}  // namespace

// One call the INT 10h handler saw. Rate: x = BH, y = CX, answered = 1 when AL = 12h was returned.
// Mode: x = AX (AH = 00h). VESA mode: x = BX.
struct LogEntry {
  uint8_t kind;
  uint8_t answered;
  uint16_t x;
  uint16_t y;
  uint16_t unused;
};
static_assert(sizeof(LogEntry) == 8, "the handler indexes the log by shifting by 3");

// Shared with the INT 10h handler below, which reaches them CS-relative because DS belongs to the program.
extern "C" {
volatile LogEntry nvxboot_log[kLogEntries];
volatile uint16_t nvxboot_log_count;
volatile uint16_t nvxboot_log_lost;
uint8_t nvxboot_board[kRateClasses];   // bit i of class c: the board has rate index i in class c
uint32_t nvxboot_old_int10;            // offset in the low word, segment in the high word
uint32_t nvxboot_saved_esp;            // the loader's stack across EXEC
extern char __stack_top[];
void nvxboot_int10();
// EXEC (INT 21h 4B00h) of `path` with parameter block `block`; AX, with bit 16 set when DOS refused.
__attribute__((regparm(2))) uint32_t nvxboot_exec(uint32_t path, uint32_t block);
}

namespace {

inline uint16_t nearOffset(const volatile void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

uint16_t codeSegment()
{
  uint16_t cs;
  asm("movw %%cs, %0" : "=r"(cs));
  return cs;
}

int16_t dosOpen(const char* path)
{
  uint16_t ax = 0x3D00;   // read access
  bool failed;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "d"(nearOffset(path)) : "memory");
  return failed ? -1 : static_cast<int16_t>(ax);
}

int16_t dosCreate(const char* path)
{
  uint16_t ax = 0x3C00;
  bool failed;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "c"(uint16_t{0}), "d"(nearOffset(path)) : "memory");
  return failed ? -1 : static_cast<int16_t>(ax);
}

int16_t dosRead(int16_t handle, void* buffer, uint16_t count)
{
  uint16_t ax = 0x3F00;
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "b"(handle), "c"(count), "d"(nearOffset(buffer))
               : "memory");
  return failed ? -1 : static_cast<int16_t>(ax);
}

void dosWrite(int16_t handle, const char* data, uint16_t count)
{
  uint16_t ax = 0x4000;
  asm volatile("int $0x21" : "+a"(ax) : "b"(handle), "c"(count), "d"(nearOffset(data)) : "cc", "memory");
}

void dosClose(int16_t handle)
{
  uint16_t ax = 0x3E00;
  asm volatile("int $0x21" : "+a"(ax) : "b"(handle) : "cc");
}

void selectDrive(uint8_t drive)   // 0 = A:
{
  uint16_t ax = 0x0E00;
  asm volatile("int $0x21" : "+a"(ax) : "d"(uint16_t{drive}) : "cc");
}

bool changeDirectory(const char* path)
{
  uint16_t ax = 0x3B00;
  bool failed;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "d"(nearOffset(path)) : "memory");
  return !failed;
}

// Keeps `paragraphs` of the loader's memory block (the PSP's segment) and gives the rest back to DOS.
void shrinkMemory(uint16_t segment, uint16_t paragraphs)
{
  uint16_t ax = 0x4A00;
  asm volatile("pushw %%es\n\t"
               "movw %w2, %%es\n\t"
               "int $0x21\n\t"
               "popw %%es"
               : "+a"(ax), "+b"(paragraphs)
               : "r"(segment)
               : "cc");
}

uint32_t interruptVector(uint8_t number)
{
  uint16_t ax = static_cast<uint16_t>(0x3500 | number);
  uint16_t offset;
  uint16_t segment;
  asm volatile("pushw %%es\n\t"
               "int $0x21\n\t"
               "movw %%es, %%dx\n\t"
               "popw %%es"
               : "+a"(ax), "=b"(offset), "=d"(segment)
               :
               : "cc");
  return static_cast<uint32_t>(segment) << 16 | offset;
}

void setInterruptVector(uint8_t number, uint32_t vector)
{
  uint16_t ax = static_cast<uint16_t>(0x2500 | number);
  asm volatile("pushw %%ds\n\t"
               "movw %w2, %%ds\n\t"
               "int $0x21\n\t"
               "popw %%ds"
               : "+a"(ax)
               : "d"(static_cast<uint16_t>(vector)), "c"(static_cast<uint16_t>(vector >> 16))
               : "cc", "memory");
}

// Fills an FCB from the next file name of `text` (INT 21h 29h, leading separators skipped), as a command
// shell fills the program's two FCBs from its tail; returns where the name ended.
const char* parseFileName(const char* text, uint8_t* fcb)
{
  uint16_t ax = 0x2901;
  const char* next = text;
  asm volatile("int $0x21" : "+a"(ax), "+S"(next) : "D"(nearOffset(fcb)) : "cc", "memory");
  return next;
}

uint16_t childReturnCode()
{
  uint16_t ax = 0x4D00;
  asm volatile("int $0x21" : "+a"(ax) : : "cc");
  return ax;
}

[[noreturn]] void dosExit(uint8_t code)
{
  asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | code)));
  __builtin_unreachable();
}

// A line of text being built for a file of D:.
class Line {
public:
  Line& text(const char* s)
  {
    while (*s && m_length < sizeof m_text)
      m_text[m_length++] = *s++;
    return *this;
  }
  Line& hex(uint16_t value, int digits)
  {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
      put("0123456789ABCDEF"[(value >> shift) & 0xF]);
    return *this;
  }
  Line& decimal(uint16_t value)
  {
    char digits[5];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value = static_cast<uint16_t>(value / 10);
    } while (value != 0);
    while (count > 0)
      put(digits[--count]);
    return *this;
  }
  void writeTo(int16_t handle)
  {
    text("\r\n");
    dosWrite(handle, m_text, m_length);
    m_length = 0;
  }

private:
  void put(char c)
  {
    if (m_length < sizeof m_text)
      m_text[m_length++] = c;
  }
  char m_text[48];
  uint16_t m_length = 0;
};

void writeResult(Line& line)
{
  const int16_t file = dosCreate("D:\\RESULT.TXT");
  if (file < 0)
    return;
  line.writeTo(file);
  dosClose(file);
}

void writeBoardLog()
{
  const int16_t file = dosCreate("D:\\BOARD.LOG");
  if (file < 0)
    return;
  Line line;
  const uint16_t count = nvxboot_log_count;
  for (uint16_t i = 0; i < count && i < kLogEntries; ++i) {
    const volatile LogEntry& entry = nvxboot_log[i];
    switch (entry.kind) {
    case kLogRate:
      line.text("RATE BH=").hex(entry.x, 2).text(" CX=").hex(entry.y, 4).text(" AL=").hex(entry.answered ? 0x12 : 0, 2);
      break;
    case kLogMode:
      line.text("MODE AX=").hex(entry.x, 4);
      break;
    default:
      line.text("MODE AX=4F02 BX=").hex(entry.x, 4);
      break;
    }
    line.writeTo(file);
  }
  if (nvxboot_log_lost != 0) {
    line.text("LOST ").decimal(nvxboot_log_lost);
    line.writeTo(file);
  }
  dosClose(file);
}

// What the platform asked for, from D:\JOB.DAT.
struct Job {
  char path[kMaxPath + 1];              // ASCIZ
  char directory[kMaxPath + 1];         // ASCIZ, "C:\DOS" or "C:\"
  char tail[1 + kMaxTail + 1];          // the EXEC tail: length byte, text, CR
};

bool readJob(Job& job)
{
  static uint8_t data[kJobMax + 1];
  const int16_t file = dosOpen("D:\\JOB.DAT");
  if (file < 0)
    return false;
  const int16_t size = dosRead(file, data, sizeof data);
  dosClose(file);
  if (size < kJobHeader + 2 || data[0] != 'N' || data[1] != 'V' || data[2] != 'X' || data[3] != 'J' || data[4] != 1)
    return false;
  const uint16_t total = static_cast<uint16_t>(size);
  const uint16_t pathLength = data[kJobHeader];
  if (pathLength < 4 || pathLength > kMaxPath || kJobHeader + 2 + pathLength > total)
    return false;
  const uint16_t tailLength = data[kJobHeader + 1 + pathLength];
  if (tailLength > kMaxTail || kJobHeader + 2 + pathLength + tailLength != total)
    return false;
  for (uint16_t c = 0; c < kRateClasses; ++c)
    nvxboot_board[c] = data[5 + c];
  const uint8_t* path = data + kJobHeader + 1;
  uint16_t lastSlash = 0;
  for (uint16_t i = 0; i < pathLength; ++i) {
    if (path[i] == 0)
      return false;
    job.path[i] = static_cast<char>(path[i]);
    if (path[i] == '\\')
      lastSlash = i;
  }
  job.path[pathLength] = 0;
  if (path[0] != 'C' || path[1] != ':' || path[2] != '\\')
    return false;
  // The program's directory: "C:\" for a program in the root, else up to the last backslash.
  const uint16_t directoryLength = lastSlash == 2 ? 3 : lastSlash;
  for (uint16_t i = 0; i < directoryLength; ++i)
    job.directory[i] = job.path[i];
  job.directory[directoryLength] = 0;
  const uint8_t* tail = path + pathLength + 1;
  job.tail[0] = static_cast<char>(tailLength);
  for (uint16_t i = 0; i < tailLength; ++i)
    job.tail[1 + i] = static_cast<char>(tail[i]);
  job.tail[1 + tailLength] = '\r';
  return true;
}

struct [[gnu::packed]] ExecBlock {
  uint16_t environment;   // 0: a copy of the loader's environment
  uint16_t tailOffset, tailSegment;
  uint16_t fcb1Offset, fcb1Segment;
  uint16_t fcb2Offset, fcb2Segment;
};

}  // namespace

// gcc may turn structure copies and clearing into calls to these.
extern "C" {
__attribute__((used)) void* memset(void* dest, int value, unsigned int count)
{
  auto* d = static_cast<unsigned char*>(dest);
  while (count-- != 0)
    *d++ = static_cast<unsigned char>(value);
  return dest;
}

__attribute__((used)) void* memcpy(void* dest, const void* src, unsigned int count)
{
  auto* d = static_cast<unsigned char*>(dest);
  const auto* s = static_cast<const unsigned char*>(src);
  while (count-- != 0)
    *d++ = *s++;
  return dest;
}

// Called by _start on the loader's own stack; never returns.
[[noreturn]] __attribute__((used)) void nvxboot_entry()
{
  const uint16_t segment = codeSegment();
  shrinkMemory(segment, static_cast<uint16_t>((reinterpret_cast<uintptr_t>(__stack_top) + 15) >> 4));

  static Job job;
  Line result;
  if (!readJob(job)) {
    writeResult(result.text("JOB-ERROR"));
    dosExit(1);
  }
  selectDrive(2);
  if (!changeDirectory(job.directory)) {
    writeResult(result.text("EXEC-ERROR 3"));
    dosExit(1);
  }

  static uint8_t fcb1[37];
  static uint8_t fcb2[37];
  const char* rest = parseFileName(job.tail + 1, fcb1);
  parseFileName(rest, fcb2);
  static ExecBlock block;
  block = ExecBlock{0, nearOffset(job.tail), segment, nearOffset(fcb1), segment, nearOffset(fcb2), segment};

  // The emulated board answers for the program's lifetime only.
  nvxboot_old_int10 = interruptVector(0x10);
  setInterruptVector(0x10, static_cast<uint32_t>(segment) << 16 | nearOffset(reinterpret_cast<void*>(&nvxboot_int10)));
  const uint32_t exec = nvxboot_exec(nearOffset(job.path), nearOffset(&block));
  setInterruptVector(0x10, nvxboot_old_int10);

  if (exec & 0x10000) {
    writeResult(result.text("EXEC-ERROR ").decimal(static_cast<uint16_t>(exec)));
  } else {
    const uint16_t code = childReturnCode();
    writeResult(result.text("EXIT ").decimal(code & 0xFF).text(" ").decimal(code >> 8));
  }
  writeBoardLog();
  dosExit(0);
}
}

// Entry at offset 100h: the loader moves its stack to the top of the memory it keeps (see boot.ld); the
// upper halves of ESP and EBP must be 0 because the compiler addresses the stack with 32-bit registers.
asm(".section .text.start,\"ax\",@progbits\n"
    ".globl _start\n"
    "_start:\n"
    "  cld\n"
    "  movl $__stack_top, %esp\n"
    "  xorl %ebp, %ebp\n"
    "  movl $__bss_start, %edi\n"
    "  movl $__bss_end, %ecx\n"
    "  subl %edi, %ecx\n"
    "  xorl %eax, %eax\n"
    "  rep stosb\n"
    "  calll nvxboot_entry\n"
    ".previous\n");

// EXEC: DOS may change every register, SS:SP included, so the loader's stack is kept in its own segment
// (CS-relative) and restored before anything else. Called with EAX = path offset, EDX = parameter block.
asm(".code16\n"
    ".section .text.nvxboot_exec,\"ax\",@progbits\n"
    ".globl nvxboot_exec\n"
    "nvxboot_exec:\n"
    "  pushl %ebp\n"
    "  pushl %ebx\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  pushw %ds\n"
    "  pushw %es\n"
    "  movl %esp, %cs:nvxboot_saved_esp\n"
    "  movw %dx, %bx\n"
    "  movw %ax, %dx\n"
    "  movw $0x4B00, %ax\n"
    "  int $0x21\n"
    // Moves do not change the carry flag that tells whether EXEC failed.
    "  movw %cs, %bx\n"
    "  movw %bx, %ss\n"
    "  movl %cs:nvxboot_saved_esp, %esp\n"
    "  popw %es\n"
    "  popw %ds\n"
    "  movzwl %ax, %eax\n"
    "  jnc 1f\n"
    "  orl $0x10000, %eax\n"
    "1:\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebx\n"
    "  popl %ebp\n"
    "  retl\n"
    ".previous\n"
    ".code16gcc\n");

// The emulated board's INT 10h handler, one branch per call it knows:
//   AX = 1200h, BL = F1h  the maker's refresh-rate call: BH = rate class, CX = rate index; AL = 12h when
//                         the board has that rate, else AL unchanged; answered here, never passed on
//   AH = 00h              set mode: logged, then passed on
//   AX = 4F02h            VESA set mode: logged with BX, then passed on
//   anything else         passed on to the previous handler (DOSBox's BIOS) as it came
// Only registers the caller gets back as answered change; the log is reached CS-relative.
asm(".code16\n"
    ".section .text.nvxboot_int10,\"ax\",@progbits\n"
    ".globl nvxboot_int10\n"
    "nvxboot_int10:\n"
    "  cmpw $0x1200, %ax\n"
    "  jne 1f\n"
    "  cmpb $0xF1, %bl\n"
    "  je .Lrate\n"
    "  jmp .Lchain\n"
    "1:\n"
    "  testb %ah, %ah\n"
    "  jnz 2f\n"
    "  pushw %dx\n"
    "  pushw %si\n"
    "  movw $2, %dx\n"   // kind: mode
    "  movw %ax, %si\n"
    "  call nvxboot_log_push\n"
    "  popw %si\n"
    "  popw %dx\n"
    "  jmp .Lchain\n"
    "2:\n"
    "  cmpw $0x4F02, %ax\n"
    "  jne .Lchain\n"
    "  pushw %dx\n"
    "  pushw %si\n"
    "  movw $3, %dx\n"   // kind: VESA mode
    "  movw %bx, %si\n"
    "  call nvxboot_log_push\n"
    "  popw %si\n"
    "  popw %dx\n"
    ".Lchain:\n"
    "  ljmp *%cs:nvxboot_old_int10\n"
    ".Lrate:\n"
    "  pushw %bx\n"
    "  pushw %dx\n"
    "  pushw %si\n"
    "  movw $1, %dx\n"   // kind: rate, not answered
    "  movzbw %bh, %si\n"
    "  cmpw $10, %si\n"
    "  ja 3f\n"
    "  cmpw $7, %cx\n"
    "  ja 3f\n"
    "  movb %cs:nvxboot_board(%si), %bl\n"
    "  shrb %cl, %bl\n"
    "  andb $1, %bl\n"
    "  movb %bl, %dh\n"
    "3:\n"
    "  call nvxboot_log_push\n"
    "  testb %dh, %dh\n"
    "  jz 4f\n"
    "  movb $0x12, %al\n"
    "4:\n"
    "  popw %si\n"
    "  popw %dx\n"
    "  popw %bx\n"
    "  iretw\n"
    // Appends DL = kind, DH = answered, SI = x, CX = y (rate calls) to the log, or counts a lost call.
    "nvxboot_log_push:\n"
    "  pushw %bx\n"
    "  movw %cs:nvxboot_log_count, %bx\n"
    "  cmpw $" NVXBOOT_NUMBER(NVXBOOT_LOG_ENTRIES) ", %bx\n"
    "  jae 5f\n"
    "  incw %cs:nvxboot_log_count\n"
    "  shlw $3, %bx\n"
    "  movb %dl, %cs:nvxboot_log(%bx)\n"
    "  movb %dh, %cs:nvxboot_log+1(%bx)\n"
    "  movw %si, %cs:nvxboot_log+2(%bx)\n"
    "  movw %cx, %cs:nvxboot_log+4(%bx)\n"
    "  popw %bx\n"
    "  retw\n"
    "5:\n"
    "  cmpw $0xFFFF, %cs:nvxboot_log_lost\n"
    "  je 6f\n"
    "  incw %cs:nvxboot_log_lost\n"
    "6:\n"
    "  popw %bx\n"
    "  retw\n"
    ".previous\n"
    ".code16gcc\n");
