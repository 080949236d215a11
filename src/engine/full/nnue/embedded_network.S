// The network file built into the program (CORVANE_NETWORK_FILE, default.cvn
// unless the build names another), its weights 64-byte aligned behind the
// 64-byte header so that they are used where they lie.
  .section .rodata
  .balign 64
  .globl corvane_network_file
  .type corvane_network_file, %object
corvane_network_file:
  .incbin CORVANE_NETWORK_FILE
.Lnetwork_file_end:
  .size corvane_network_file, .Lnetwork_file_end - corvane_network_file

  .balign 8
  .globl corvane_network_file_size
  .type corvane_network_file_size, %object
corvane_network_file_size:
  .quad .Lnetwork_file_end - corvane_network_file
  .size corvane_network_file_size, 8

  .section .note.GNU-stack, "", %progbits
