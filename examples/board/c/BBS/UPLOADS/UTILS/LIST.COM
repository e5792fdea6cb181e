sample file LIST.COM
