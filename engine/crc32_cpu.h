// What the CPU (and the OS, for vector state it must save) lets the kernels use.
#pragma once

namespace zelvo::detail {

// SSE4.1 and PCLMULQDQ.
bool CpuHasPclmul();
// The above plus AVX-512F and VPCLMULQDQ, with the OS saving the opmask and zmm state.
bool CpuHasVpclmul512();

}  // namespace zelvo::detail
