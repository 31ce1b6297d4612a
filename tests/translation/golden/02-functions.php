<?php
function 合计($array) {
    $和 = 0;
    foreach ($array as $值) {
        $和 += $值;
    }
    return $和;
}
$数据 = array(3, 1, 2);
sort($数据);
echo 合计($数据) . "," . count($数据);
echo implode("-", $数据);
echo strtoupper("abc") . strlen("输出");
$对象 = new DateTime("2024-01-01");
?>