<?php
// 花括号另起一行;
$次数 = 3;
if ($次数 > 5)
{
    echo "大";
}
elseif ($次数 > 2)
  {
    echo "中";
}
else

{
    echo "小";
}
for ($i = 0; $i < 2; $i++) // 两次
{
    echo $i;
}
function 加一($x)
{
    return $x + 1;
}
$a = 加一(1);
?>