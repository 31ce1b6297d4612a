<?php
// 写在多行里的文本和 heredoc：文本里不加分号;
$sql = "SELECT 名字
    FROM 表 // 这不是注释
    WHERE 编号 = 1";
$页面 = <<<HTML
  <p>if (没有分号)</p>
  HTML;
$t = <<<'原样'
it's
原样;
echo strlen($sql) > 0 ? "有" : "无";
// 行内的块注释不截断代码;
$n = strlen(/* 文本 */ "ab") + /* 一 */ 1;
#[Attribute]
class 标记 {}
echo "‘嵌套’的引号","\n";
?>
<p>It's a page (not PHP</p>
<?php
$列表 = [1,
    2];
echo $列表[0];
?>