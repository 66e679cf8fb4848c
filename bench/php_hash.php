<?php
// PHP's hash extension as a peer in bench/table.py's interleaved mode: reads
// PHP algorithm names ("tiger192,3", "haval256,5", ...) from standard input,
// one a line, hashes the 16 MiB message once for each and writes the seconds
// it took (hrtime). The message is hash_bench's (the same congruential bytes).
//     php bench/php_hash.php

$size = 16 << 20;
$x = 1;
$bytes = [];
for ($i = 0; $i < $size; ++$i) {
    $x = ($x * 1103515245 + 12345) & 0xFFFFFFFF;
    $bytes[] = chr($x >> 24);
}
$data = implode('', $bytes);
unset($bytes);

while (($line = fgets(STDIN)) !== false) {
    $algorithm = trim($line);
    $start = hrtime(true);
    $digest = hash($algorithm, $data);
    printf("%.9f %s\n", (hrtime(true) - $start) / 1e9, $digest);
    fflush(STDOUT);
}
